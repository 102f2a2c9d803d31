#pragma once
// The id of a geo object: 64 bits, unique within the process, 0 for none.
// Ordered by the high word, then the low word (the order of the number);
// written to XML as a decimal number.

#include <QMetaType>
#include <QtGlobal>

using LCGUID = quint64;
