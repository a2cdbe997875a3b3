/*
 * Plays this process as the host, with room for four nodes including itself, against fake peers
 * that ask to join. Tests check grants and refusals and the node lists sent out. They also check
 * the step lockstep, in which a new go is released only after every live node has reported the
 * last one. Others check that quitting or resetting from inside script callbacks leaves nothing
 * behind. Join registers each peer as pending before its request, and FixedStep runs one StepTick
 * and sends the report whenever one is due.
 */
#include "NodeFixture.h"

#include "online/ConnectionManager.h"
#include "online/MatchingService.h"

namespace
{
class NodeHost : public NodeTest
{
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        // The limit of 4 counts the host's own node, so three peers can join.
        maker.SetMaxNodes(4);
        maker.SetAsParent(true);
    }

    // A peer the host knows (as a lobby member) that asks to join.
    FakePeer& Join(uint64_t id, int32_t version = GetMatchingService().NetVersionValue())
    {
        FakePeer& peer = AddPeer(id);
        // The peer is listed as pending before its request arrives.
        maker.AddPendingConnection(id);
        SendGameMessage(peer, GCMT_I_REQUEST_JOIN_GAME, {version});
        Frames(3);
        return peer;
    }

    static int32_t GrantedId(const FakePeer& peer)
    {
        for (const auto& message : peer.Messages())
            if (message.size() >= 2 && message[0] == GCMT_YOU_ARE_GRANTED_JOIN_GAME)
                return message[1];
        // -1 when no grant came, as for a refused peer.
        return -1;
    }

    // Reports the step a go named, as a client would.
    void ReportLastGo(FakePeer& peer)
    {
        // -100 stands when no go has arrived, so such a report matches no released step.
        int32_t step = -100;
        for (const auto& message : peer.Messages())
            if (message.size() >= 2 && message[0] == GCMT_STEP_GO)
                step = message[1];
        SendGameMessage(peer, GCMT_STEP_REPORT, {step});
    }

    int GoCount(const FakePeer& peer) const
    {
        int count = 0;
        for (const auto& message : peer.Messages())
            count += !message.empty() && message[0] == GCMT_STEP_GO;
        return count;
    }

    // One fixed step of the game's network part.
    bool FixedStep(float dt)
    {
        maker.StepTick(dt);
        const bool due = maker.IsStepReportDue();
        if (due)
            maker.SendStepReport();
        return due;
    }
};
} // namespace

TEST_F(NodeHost, BecomingHostTwiceAddsItsOwnNodeOnce)
{
    // SetUp already made this side the host; the second call must not add a second node 0.
    maker.SetAsParent(true);
    EXPECT_TRUE(maker.IsParent());
    EXPECT_EQ(maker.GetMyNetID(), 0);
    EXPECT_EQ(maker.GetGameNodeCount(), 1);
    EXPECT_EQ(maker.GetNthNodeNetID(0), 0);
}

TEST_F(NodeHost, GrantsUpToMaxNodesAndRefusesTheRest)
{
    FakePeer& first = Join(101);
    FakePeer& second = Join(102);
    FakePeer& third = Join(103);
    FakePeer& fourth = Join(104);
    EXPECT_EQ(GrantedId(first), 1);
    EXPECT_EQ(GrantedId(second), 2);
    EXPECT_EQ(GrantedId(third), 3);
    // The fourth joiner would be a fifth node, so it is refused and gets no join event.
    EXPECT_EQ(GrantedId(fourth), -1);
    EXPECT_TRUE(fourth.Received(GCMT_SORRY_YOU_CAN_NOT_JOIN));
    EXPECT_EQ(maker.GetGameNodeCount(), 4);
    EXPECT_TRUE(HasEvent("join 1"));
    EXPECT_TRUE(HasEvent("join 3"));
    EXPECT_FALSE(HasEvent("join 4"));
    // The last list every node holds names all four, in joining order.
    std::vector<int32_t> lastList;
    for (const auto& message : first.Messages())
        if (!message.empty() && message[0] == GCMT_NEW_LIST_OF_NODES)
            lastList = message;
    // After the type and the count, each entry reads as three ints: the 8-byte peer id as two,
    // then the net id. So four nodes give 14 ints, and entry i's net id sits at index 2 + i*3 + 2.
    ASSERT_EQ(lastList.size(), 2u + 4 * 3);
    EXPECT_EQ(lastList[1], 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lastList[static_cast<size_t>(2 + i * 3 + 2)], i);
}

TEST_F(NodeHost, RefusesAnotherVersionOrAScriptVeto)
{
    // 12345 is taken as a version other than this build's.
    FakePeer& old = Join(101, 12345);
    EXPECT_TRUE(old.Received(GCMT_SORRY_YOU_CAN_NOT_JOIN));
    RunScript("canJoin = false;");
    FakePeer& vetoed = Join(102);
    EXPECT_TRUE(vetoed.Received(GCMT_SORRY_YOU_CAN_NOT_JOIN));
    EXPECT_EQ(maker.GetGameNodeCount(), 1);
}

TEST_F(NodeHost, AskingTwiceOnOneConnectionJoinsOnce)
{
    FakePeer& peer = Join(101);
    SendGameMessage(peer, GCMT_I_REQUEST_JOIN_GAME, {GetMatchingService().NetVersionValue()});
    Frames(3);
    EXPECT_EQ(maker.GetGameNodeCount(), 2);
}

TEST_F(NodeHost, TheFirstReleaseIsStepMinusOne)
{
    FakePeer& peer = Join(101);
    maker.SetStepDelta(0.1f, 0.1f);
    // The first fixed step releases at once: its go names step -1 and this side is on step 0.
    EXPECT_TRUE(FixedStep(0.0333f));
    EXPECT_EQ(maker.OnStepNumber(), 0);
    Frames(2);
    std::vector<int32_t> go;
    for (const auto& message : peer.Messages())
        if (!message.empty() && message[0] == GCMT_STEP_GO)
            go = message;
    ASSERT_EQ(go.size(), 2u);
    EXPECT_EQ(go[1], -1);
    EXPECT_TRUE(peer.Received(GCMT_SET_STEP_DELTA));
}

TEST_F(NodeHost, WaitsForEveryLiveNodesReportOfTheLastStep)
{
    FakePeer& a = Join(101);
    FakePeer& b = Join(102);
    maker.SetStepDelta(0.1f, 0.1f);
    FixedStep(0.0333f); // releases -1
    Frames(2);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(FixedStep(0.0333f)) << "no report yet";
    ReportLastGo(a);
    Frames(2);
    EXPECT_FALSE(FixedStep(0.0333f)) << "b has not reported";
    SendGameMessage(b, GCMT_STEP_REPORT, {-7}); // an old step's report does not count
    Frames(2);
    EXPECT_FALSE(FixedStep(0.0333f));
    ReportLastGo(b);
    Frames(2);
    EXPECT_TRUE(FixedStep(0.0333f));
    EXPECT_EQ(maker.OnStepNumber(), 1);
}

TEST_F(NodeHost, LostNodesAreNotWaitedFor)
{
    FakePeer& a = Join(101);
    maker.SetStepDelta(0.1f, 0.1f);
    FixedStep(0.0333f);
    a.connection.Reset(); // the peer goes away: its reset closes our side
    Frames(4);
    EXPECT_TRUE(HasEvent("leave 1"));
    EXPECT_EQ(maker.GetGameNodeCount(), 1);
    int released = 0;
    for (int i = 0; i < 30; ++i)
        released += FixedStep(0.0333f) ? 1 : 0;
    // Thirty steps of 0.0333 s cover about 1 s, so a 0.1 s delta releases about 10 steps; the
    // check accepts 9 or more.
    EXPECT_GE(released, 9);
}

TEST_F(NodeHost, LogsEachJoinAndLeaveOnce)
{
    LogCapture log;
    FakePeer& a = Join(101);
    SendGameMessage(a, GCMT_I_REQUEST_JOIN_GAME, {GetMatchingService().NetVersionValue()});
    Frames(5);
    EXPECT_EQ(CountLines(log, "Node 1 joined the game"), 1);
    a.connection.Reset();
    Frames(10);
    EXPECT_EQ(CountLines(log, "Node 1 left the game: its connection closed"), 1);
    if (HasFailure())
        log.Print();
}

TEST_F(NodeHost, ALateJoinerGetsTheDeltasAndIsNotAwaitedFirst)
{
    FakePeer& a = Join(101);
    maker.SetStepDelta(0.1f, 0.1f);
    // Twenty steps in which the peer reports each go a frame after it arrives.
    for (int step = 0; step < 20; ++step)
    {
        if (FixedStep(0.0333f))
        {
            Frames(1);
            ReportLastGo(a);
        }
        Frames(1);
    }
    const int before = maker.OnStepNumber();
    EXPECT_GT(before, 3);
    FakePeer& late = Join(102);
    // A newcomer is sent the step deltas as it joins.
    EXPECT_TRUE(late.Received(GCMT_SET_STEP_DELTA));
    ReportLastGo(a);
    Frames(2);
    bool released = false;
    for (int i = 0; i < 6 && !released; ++i)
        released = FixedStep(0.0333f);
    EXPECT_TRUE(released) << "the newcomer holds nothing up before its first go";
    Frames(2);
    EXPECT_GT(GoCount(late), 0);
    // From then on it is awaited like the others.
    ReportLastGo(a);
    Frames(2);
    // The late joiner's report is now missing, so six steps pass without a release.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(FixedStep(0.0333f));
    ReportLastGo(late);
    Frames(2);
    EXPECT_TRUE(FixedStep(0.0333f));
}

TEST_F(NodeHost, QuittingInsideAJoinCallbackIsSafe)
{
    RunScript("onJoin = function() { QuitNow(); }");
    FakePeer& peer = Join(101);
    EXPECT_TRUE(HasEvent("join 1"));
    // After the quit inside the join callback, the id is -1 and every table is empty.
    EXPECT_EQ(maker.GetMyNetID(), -1);
    EXPECT_EQ(maker.GetGameNodeCount(), 0);
    EXPECT_EQ(maker.PendingConnectionCount(), 0);
    EXPECT_EQ(GetConnectionManager().Count(), 0);
    Frames(2);
    EXPECT_TRUE(peer.connection.IsClosed()) << "the peer hears the reset";
}

TEST_F(NodeHost, ResettingInsideADisconnectCallbackIsSafe)
{
    RunScript("onLeave = function() { ResetNow(); }");
    FakePeer& a = Join(101);
    Join(102);
    // The leave of node 1 triggers a reset inside its callback, which drops node 2 and all
    // connections as well.
    a.connection.Reset();
    Frames(4);
    EXPECT_TRUE(HasEvent("leave 1"));
    EXPECT_EQ(maker.GetGameNodeCount(), 0);
    EXPECT_EQ(GetConnectionManager().Count(), 0);
}

TEST_F(NodeHost, QuitAndResetTwiceLeaveNothingListed)
{
    Join(101);
    Join(102);
    // Repeated quits and resets must leave the same empty state as one.
    maker.QuitGame();
    maker.ResetConnections();
    maker.QuitGame();
    EXPECT_EQ(maker.GetGameNodeCount(), 0);
    EXPECT_EQ(maker.PendingConnectionCount(), 0);
    EXPECT_EQ(GetConnectionManager().Count(), 0);
    EXPECT_FALSE(maker.IsParent());
}

TEST_F(NodeHost, ScriptPayloadsReachTheScriptFromTheirNode)
{
    FakePeer& peer = Join(101);
    uint8_t buffer[16];
    DataPacker packer;
    packer.Attach(buffer, sizeof buffer);
    packer.WriteInt(kMessageScript);
    packer.WriteInt(77);
    peer.connection.Send(buffer, packer.ByteSize(), true);
    Frames(2);
    // The payload from the peer granted id 1 reaches the script as coming from net id 1.
    EXPECT_TRUE(HasEvent("recv 1"));
}
