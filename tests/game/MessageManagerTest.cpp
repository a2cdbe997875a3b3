// Deferred script calls: order, nesting, full tables, bad counts, and the
// references messages hold on what they carry.
#include "ScriptWorldFixture.h"

#include "game/MessageManager.h"

namespace
{
class MessageManagerTest : public ScriptWorldTest
{
protected:
    // Note joins all its arguments, writing "null" for a null one, and appends the line and a
    // semicolon to the global log; A, B and C each note their own letter, so the log shows the
    // order in which messages ran.
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        Run(R"(
log <- "";
function Note(...) { local line = ""; foreach (v in vargv) line += v == null ? "null" : v; ::log += line + ";"; }
function A() { Note("A"); }
function B() { Note("B"); }
function C() { Note("C"); }
)");
    }
};

TEST_F(MessageManagerTest, BatchRunsInReverseOfSendOrderAtNextUpdate)
{
    // The second argument is the count of arguments that follow. Nothing runs at send time; the
    // next update runs the batch newest first, giving C;B;A;, and a second update finds the queue
    // empty.
    Run(R"(SendFunctionMessage("A", 0); SendFunctionMessage("B", 0); SendFunctionMessage("C", 0);)");
    EXPECT_EQ(GlobalString("log"), "");
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "C;B;A;");
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "C;B;A;");
    EXPECT_EQ(GetMessageManager().QueuedCount(), 0);
}

TEST_F(MessageManagerTest, ArgumentsArriveInOrderWithTheirTypes)
{
    // Each message keeps its arguments in send order with their types: 7 prints as 7, 2.5 as 2.5,
    // null as "null". The count 2.9 passes two arguments, "x" and "y", and that later message runs
    // first.
    Run(R"(
SendFunctionMessage("Note", 4, 7, 2.5, "s", null);
SendFunctionMessage("Note", 2.9, "x", "y");
)");
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "xy;72.5snull;");
}

TEST_F(MessageManagerTest, CountBelowOneCallsWithoutArguments)
{
    // Counts of 0 and -3 both call Count with no arguments, even though two values follow the -3,
    // so each call logs 0.
    Run(R"(
function Count(...) { ::log += vargv.len() + ";"; }
SendFunctionMessage("Count", 0);
SendFunctionMessage("Count", -3, 1, 2);
)");
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "0;0;");
}

TEST_F(MessageManagerTest, RefusedSendsRaiseErrorsAndQueueNothing)
{
    // The refused sends are a count of 3 with only two values, a function name that is not a
    // string, an actor message with a count of 1 and no arguments, and an actor message whose name
    // is not a string.
    for (const char* code :
         {R"(SendFunctionMessage("A", 3, 1, 2);)", R"(SendFunctionMessage(5, 0);)",
          R"(SendActorFunctionMessage({}, "A", 1);)", R"(SendActorFunctionMessage({}, 1, 0);)"})
    {
        EXPECT_TRUE(RaisesError(code)) << code;
        EXPECT_EQ(GetMessageManager().QueuedCount(), 0) << code;
    }
}

TEST_F(MessageManagerTest, NestedUpdateRunsEachMessageOnce)
{
    // Nest runs first because it was sent last, and it starts a nested update; whichever pass then
    // runs B and A, each runs once and the queue ends empty.
    Run(R"(
function Nest() { Note("Nest"); UpdateMessageManager(0.0); }
SendFunctionMessage("A", 0); SendFunctionMessage("B", 0); SendFunctionMessage("Nest", 0);
)");
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "Nest;B;A;");
    EXPECT_EQ(GetMessageManager().QueuedCount(), 0);
}

// The nested update frees the top slot, so the message sent afterwards lands
// above the running one and runs in the same pass.
TEST_F(MessageManagerTest, MessageSentAboveTheRunningSlotRunsInTheSamePass)
{
    Run(R"(
function SendLater() { Note("Send"); UpdateMessageManager(0.0); SendFunctionMessage("C", 0); }
function SendBelow() { Note("Below"); SendFunctionMessage("B", 0); }
SendFunctionMessage("A", 0); SendFunctionMessage("SendLater", 0);
)");
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "Send;A;C;");
    // SendBelow queues B without a nested update, so B does not run in the pass that sent it but
    // in the following update.
    Run(R"(log = ""; SendFunctionMessage("SendBelow", 0);)");
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "Below;");
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "Below;B;");
}

TEST_F(MessageManagerTest, MessagesKeepTheirValuesAliveUntilTheyRun)
{
    // The queued message holds a reference to the table: after the script drops its own, the weak
    // reference still sees it, and once the message has run the weak reference is null.
    Run(R"(
function Keep(t) { ::log += t.name + ";"; }
local t = { name = "kept" };
::watch <- t.weakref();
SendFunctionMessage("Keep", 1, t);
t = null;
::aliveBefore <- ::watch != null;
)");
    EXPECT_EQ(GlobalInt("aliveBefore"), 1);
    UpdateMessages();
    Run("::aliveAfter <- ::watch != null;");
    EXPECT_EQ(GlobalString("log"), "kept;");
    EXPECT_EQ(GlobalInt("aliveAfter"), 0);
}

TEST_F(MessageManagerTest, FullTableReportsAndLetsTheRefusedMessageGo)
{
    // The 1000 sends fill every slot. The refused send is reported, and its table argument is
    // released at once, before any update.
    Run(R"(
for (local i = 0; i < 1000; ++i) SendFunctionMessage("A", 0);
local t = {};
::watch <- t.weakref();
SendFunctionMessage("A", 1, t);
t = null;
::aliveAfterFull <- ::watch != null;
)");
    EXPECT_EQ(GlobalInt("aliveAfterFull"), 0);
    EXPECT_TRUE(ReportsContain("Message Manager Full\n"));
    EXPECT_EQ(GetMessageManager().QueuedCount(), kMessageSlots);
}

TEST_F(MessageManagerTest, NullMessageIsReportedAndNotQueued)
{
    // Adding a null message fails with a report and leaves the queue empty.
    EXPECT_FALSE(MessageManagerAdd(nullptr));
    EXPECT_TRUE(ReportsContain("Tryed to add a null message \n"));
    EXPECT_EQ(GetMessageManager().QueuedCount(), 0);
}

TEST_F(MessageManagerTest, ActorMessageCallsTheMethodOnItsObject)
{
    // The message carries the object itself, so a name changed after the send shows in the call.
    // The count of 2 passes 1 and "x" to Roar, giving e1x.
    Run(R"(
class Dragon { name = "d"; function Roar(a, b) { ::log += name + a + b + ";"; } }
local d = Dragon();
SendActorFunctionMessage(d, "Roar", 2, 1, "x");
d.name = "e";
)");
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "e1x;");
}

TEST_F(MessageManagerTest, AfterAScriptErrorBothKindsAreDroppedWithTheirReferences)
{
    Run(R"(
class Dragon { function Roar() { ::log += "roar;"; } }
local d = Dragon();
::watch <- d.weakref();
SendActorFunctionMessage(d, "Roar", 0);
SendFunctionMessage("A", 0);
d = null;
)");
    // While the error flag is set, the update drops the actor message and the function message
    // without running them and releases the object. The flag is cleared before the check script
    // runs.
    ScriptSetErrorFlag(true);
    UpdateMessages();
    ScriptSetErrorFlag(false);
    Run("::aliveAfter <- ::watch != null;");
    EXPECT_EQ(GlobalString("log"), "");
    EXPECT_EQ(GlobalInt("aliveAfter"), 0);
    EXPECT_EQ(GetMessageManager().QueuedCount(), 0);
}

TEST_F(MessageManagerTest, ClearDropsQueuedMessagesAndTheirReferences)
{
    Run(R"(
local t = {};
::watch <- t.weakref();
SendFunctionMessage("A", 1, t);
t = null;
)");
    // Clearing releases the queued table's reference and also unbinds the manager, so the update
    // afterwards runs nothing.
    MessageManagerClear();
    Run("::aliveAfter <- ::watch != null;");
    EXPECT_EQ(GlobalInt("aliveAfter"), 0);
    EXPECT_FALSE(GetMessageManager().IsBound());
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "");
}

TEST_F(MessageManagerTest, MissingFunctionStillDeletesTheMessage)
{
    // A message naming a function that does not exist is still removed, and the message queued
    // before it still runs.
    Run(R"(SendFunctionMessage("NoSuchFunction", 0); SendFunctionMessage("A", 0);)");
    UpdateMessages();
    EXPECT_EQ(GlobalString("log"), "A;");
    EXPECT_EQ(GetMessageManager().QueuedCount(), 0);
}
} // namespace
