/*
 * Checks the process-wide undo stack and its command base class. Commands log their number on redo
 * and take it off on undo, so the log shows what is in effect, while a counter shows when the
 * stack deletes them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QUndoStack>
#include <vector>

#include "UtilsLib/qtundo.h"

namespace {

// Appends its number to a shared log on redo and removes it on undo; counts
// its own destruction.
class LogCommand : public QtCommand {
public:
    LogCommand(int n, std::vector<int>& log, int& deleted)
        : QtCommand(QString("Schritt %1").arg(n)), n_(n), log_(log), deleted_(deleted) {}
    ~LogCommand() override { ++deleted_; }
    void redo() override { log_.push_back(n_); }
    void undo() override {
        // An assertion that fails leaves undo() early, so pop_back never runs on an empty log.
        ASSERT_FALSE(log_.empty());
        ASSERT_EQ(log_.back(), n_);
        log_.pop_back();
    }

private:
    int n_;
    std::vector<int>& log_;
    int& deleted_;
};

}  // namespace

TEST(QtCommand, IsAQObjectAndAnUnmergeableUndoCommand) {
    std::vector<int> log;
    int deleted = 0;
    LogCommand cmd(1, log, deleted);
    EXPECT_STREQ(cmd.metaObject()->className(), "QtCommand");
    // The base class lies at its own offset inside the object, so the pointer must be cast to it
    // before the addresses are compared.
    EXPECT_EQ(cmd.qt_metacast("QUndoCommand"), static_cast<void*>(static_cast<QUndoCommand*>(&cmd)));
    // With an id of -1 the stack does not try to merge a command with the one before it.
    EXPECT_EQ(cmd.id(), -1);
    EXPECT_EQ(cmd.text(), "Schritt 1");
}

// The instance is process-wide, so its whole life is one test.
TEST(QtUndoStack, InstanceLimitAndRedoDiscard) {
    // Without an owner nothing is created, and asking twice does not change that.
    EXPECT_EQ(QtUndoStack::instance(nullptr), nullptr);
    EXPECT_EQ(QtUndoStack::instance(nullptr), nullptr);
    QObject owner;
    QtUndoStack* stack = QtUndoStack::instance(&owner);
    ASSERT_NE(stack, nullptr);
    // The first owner triggers the creation but does not become the parent, so its end does not
    // delete the stack.
    EXPECT_EQ(stack->parent(), nullptr);
    QObject other;
    EXPECT_EQ(QtUndoStack::instance(&other), stack);
    EXPECT_EQ(QtUndoStack::instance(nullptr), stack);
    const QMetaObject* mo = stack->metaObject();
    EXPECT_STREQ(mo->className(), "QtUndoStack");
    for (const char* slot : {"undo()", "redo()", "clear()", "setClean()"})
        EXPECT_GE(mo->indexOfSlot(slot), 0) << slot;

    // Qt accepts a limit only while the stack is empty, so this has to precede the first push.
    stack->setUndoLimit(25);
    std::vector<int> log;
    int deleted = 0;
    // push() runs redo() and takes ownership of the command; 26 pushes therefore log 26 numbers.
    for (int i = 1; i <= 26; ++i) stack->push(new LogCommand(i, log, deleted));
    EXPECT_EQ(log.size(), 26u);
    EXPECT_EQ(deleted, 1);  // the oldest fell off the bottom
    EXPECT_EQ(stack->undoText(), "Schritt 26");
    int undone = 0;
    while (stack->canUndo()) {
        stack->undo();
        ++undone;
    }
    EXPECT_EQ(undone, 25);
    // Command 1 was deleted, not undone, so its effect stays.
    EXPECT_EQ(log, std::vector<int>{1});

    // Two redos, two undos, then a push: the undone commands are gone.
    stack->redo();
    stack->redo();
    stack->undo();
    stack->undo();
    EXPECT_EQ(stack->redoText(), "Schritt 2");
    stack->push(new LogCommand(100, log, deleted));
    EXPECT_FALSE(stack->canRedo());
    EXPECT_EQ(deleted, 26);  // 2..26 discarded
    EXPECT_EQ(log, (std::vector<int>{1, 100}));

    stack->setClean();
    EXPECT_TRUE(stack->isClean());
    QAction* action = stack->createUndoAction(&owner);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    // The commands refer to the local log and counter, and the stack outlives this test, so they
    // must be deleted here. They are not undone.
    stack->clear();
    EXPECT_FALSE(stack->canUndo());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(deleted, 27);
}
