#pragma once
// The running demo read from the round it writes ("round.sav": the round's
// score, crystals, houses, knights, strength, its time in tenths of a
// second, whether it plays, was won or lost; the dragon's place and
// heading; the nearest crystal and unburnt house; the sky; the upgrades and
// points kept; a count of the steps it was written at), and steered by the
// keys as a player steers.

#include "GameWindowFixture.h"
#include "core/Vec3.h"

#include <cmath>
#include <map>
#include <set>

// A whole round can be lost in 25 s of game time; under load a frame of
// the software renderer can take a second, and game time then runs slower.
constexpr std::chrono::seconds kRoundLimit(240);

class SteeredGameTest : public RunningGameTest
{
protected:
    // The round as last written whole: the game writes "end" last, so a
    // read that meets the file half written is made again.
    RoundSave Now() const
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            RoundSave round = ReadRoundSave(Demo() / "round.sav");
            if (round.count("end"))
                return m_lastWhole = round;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_lastWhole;
    }

    // The round once it shows what is asked, or as it last was at the limit.
    template <typename Seen> RoundSave WaitForRound(Seen seen, std::chrono::seconds limit = kRoundLimit) const
    {
        const auto end = Clock::now() + limit;
        RoundSave round = Now();
        while (!seen(round) && Clock::now() < end && waitpid(m_engine, nullptr, WNOHANG) == 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            round = Now();
        }
        return round;
    }

    // Holds exactly the keys wanted, pressing and letting go of the others.
    void HoldOnly(const std::string& window, const std::set<std::string>& wanted)
    {
        std::vector<std::string> up, down;
        for (const std::string& key : m_held)
            if (!wanted.count(key))
                up.push_back(key);
        for (const std::string& key : wanted)
            if (!m_held.count(key))
                down.push_back(key);
        if (!up.empty())
            KeysUp(window, up);
        if (!down.empty())
            KeysDown(window, down);
        m_held = wanted;
    }

    // A place to steer to: the nearest crystal ("crystal") at its height,
    // or the nearest unburnt house ("house") from just over the ground.
    static bool TargetOf(RoundSave& round, const std::string& target, Vec3& at)
    {
        if (!round.count(target + "x"))
            return false;
        at = Vec3(float(round[target + "x"]), float(target == "house" ? 30 : round[target + "y"]),
                  float(round[target + "z"]));
        return true;
    }

    // The keys that steer there, breathing fire near it or not: a turn towards it,
    // unless it lies inside the circle that turn would fly (turning then
    // only circles it, so the dragon flies straight on until it can), and a
    // climb or a dive to its height.
    std::set<std::string> KeysTowards(RoundSave& round, const Vec3& at, bool breathe) const
    {
        // A little wider than the circle full steering flies at cruise speed.
        constexpr double kTurnRadius = 140.0;
        // The keys reach the game a frame or two after the round it wrote:
        // the heading by then, as far as the keys held turn it meanwhile.
        constexpr double kTurnAhead = 15.0;
        // The breath runs dry in three seconds of fire and comes back only
        // half refilled: it is kept for the last stretch.
        constexpr double kBreatheWithin = 170.0;
        std::set<std::string> keys;
        const double x = round["x"], z = round["z"];
        if (breathe && std::hypot(at.x - x, at.z - z) < kBreatheWithin)
            keys.insert("space");
        const double ahead = m_held.count("Right") ? kTurnAhead : m_held.count("Left") ? -kTurnAhead : 0.0;
        const double headingDegrees = round["heading"] + ahead;
        const double heading = headingDegrees * 0.0174533;
        const double forwardX = std::sin(heading), forwardZ = -std::cos(heading);
        const double wanted = std::atan2(at.x - x, -(at.z - z)) * 57.29578;
        const double error =
            std::fmod(std::fmod(wanted - headingDegrees + 540.0, 360.0) + 360.0, 360.0) - 180.0;
        // The turn's centre, to the right of forward for a right turn.
        const double side = error > 0.0 ? 1.0 : -1.0;
        const double centreX = x - side * forwardZ * kTurnRadius, centreZ = z + side * forwardX * kTurnRadius;
        const bool inside = std::hypot(at.x - centreX, at.z - centreZ) < kTurnRadius;
        if (std::fabs(error) > 8.0 && !inside)
            keys.insert(error > 0.0 ? "Right" : "Left");
        if (at.y - float(round["y"]) > 5.0f)
            keys.insert("Up");
        else if (at.y - float(round["y"]) < -5.0f)
            keys.insert("Down");
        return keys;
    }

    // Steers until the round shows what is asked, it ends or the limit.
    template <typename Seen>
    RoundSave SteerTo(const std::string& window, const std::string& target, Seen seen)
    {
        const auto end = Clock::now() + kRoundLimit;
        RoundSave round = Now();
        while (!seen(round) && round["playing"] == 1 && Clock::now() < end &&
               waitpid(m_engine, nullptr, WNOHANG) == 0)
        {
            Vec3 at;
            HoldOnly(window,
                     TargetOf(round, target, at) ? KeysTowards(round, at, true) : std::set<std::string>{});
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            round = Now();
        }
        HoldOnly(window, {});
        return round;
    }

    std::set<std::string> m_held;
    mutable RoundSave m_lastWhole;
};
