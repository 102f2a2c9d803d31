/*
 * Creates the single stack object on demand, keeps it in a file-level pointer, and forwards its
 * calls to the QUndoStack it owns.
 */
#include "UtilsLib/QtUndoStack.h"

#include <QUndoStack>

#include "UtilsLib/QtCommand.h"

namespace {
QtUndoStack* g_instance = nullptr;
}

QtUndoStack* QtUndoStack::instance(QObject* parent) {
    if (g_instance) return g_instance;
    if (!parent) return nullptr;
    g_instance = new QtUndoStack();
    return g_instance;
}

QtUndoStack::QtUndoStack() : QObject(nullptr), stack_(new QUndoStack(nullptr)) {}

QtUndoStack::~QtUndoStack() { delete stack_; }

// Commands that were undone and not redone are deleted by QUndoStack before the new one is added.
void QtUndoStack::push(QtCommand* command) { stack_->push(command); }
bool QtUndoStack::canUndo() const { return stack_->canUndo(); }
bool QtUndoStack::canRedo() const { return stack_->canRedo(); }
QString QtUndoStack::undoText() const { return stack_->undoText(); }
QString QtUndoStack::redoText() const { return stack_->redoText(); }
bool QtUndoStack::isClean() const { return stack_->isClean(); }
QAction* QtUndoStack::createUndoAction(QObject* parent) { return stack_->createUndoAction(parent, QString()); }
QAction* QtUndoStack::createRedoAction(QObject* parent) { return stack_->createRedoAction(parent, QString()); }
// QUndoStack accepts a limit only while it is empty, so this has to be called before the first
// push or after clear.
void QtUndoStack::setUndoLimit(int limit) { stack_->setUndoLimit(limit); }
void QtUndoStack::undo() { stack_->undo(); }
void QtUndoStack::redo() { stack_->redo(); }
void QtUndoStack::clear() { stack_->clear(); }
void QtUndoStack::setClean() { stack_->setClean(); }
