/*
 * Builds both bases without a parent, whatever second argument is given.
 */
#include "UtilsLib/QtCommand.h"

QtCommand::QtCommand(const QString& text, QObject* /*unused*/) : QObject(nullptr), QUndoCommand(text, nullptr) {}

QtCommand::~QtCommand() = default;
