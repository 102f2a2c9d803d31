#pragma once
// Base class of every undoable command: a QObject and a QUndoCommand. It
// overrides none of QUndoCommand's operations, so its id stays -1 and
// commands are never merged; every concrete command overrides undo and redo.

#include <QObject>
#include <QString>
#include <QUndoCommand>

class QtCommand : public QObject, public QUndoCommand {
    Q_OBJECT
public:
    // The text is what the undo and redo actions show; the second argument is
    // not used.
    explicit QtCommand(const QString& text, QObject* unused = nullptr);
    ~QtCommand() override;
};
