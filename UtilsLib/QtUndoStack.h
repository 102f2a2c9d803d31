#pragma once
// The program's one undo stack: a thin wrapper around a QUndoStack, reached
// through a process-wide accessor so any code can push a command.

#include <QObject>
#include <QString>

class QAction;
class QUndoStack;
class QtCommand;

class QtUndoStack : public QObject {
    Q_OBJECT
public:
    // The instance. Created on the first call that gives a parent (which only
    // decides the creation and does not become its parent); before that, a
    // call without a parent answers null. It lives until the process ends.
    static QtUndoStack* instance(QObject* parent = nullptr);

    // The stack takes ownership of the command and runs its redo once.
    void push(QtCommand* command);
    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    bool isClean() const;
    QAction* createUndoAction(QObject* parent);
    QAction* createRedoAction(QObject* parent);
    void setUndoLimit(int limit);

    // The wrapped stack, for callers that drive it directly.
    QUndoStack* stack() const { return stack_; }

public slots:
    void undo();
    void redo();
    void clear();
    void setClean();

private:
    QtUndoStack();
    ~QtUndoStack() override;

    QUndoStack* stack_;
};
