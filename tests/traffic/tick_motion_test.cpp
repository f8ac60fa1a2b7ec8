#include "traffic/tick_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "simlink/sim_ids.h"
#include "traffic/ground_movement.h"
#include "traffic/motion_fixture.h"
#include "traffic/motion_math.h"

using namespace motion_test;

namespace {

constexpr double kLat = 52.0;
constexpr double kLon = 4.0;
constexpr double kElevation = 1000.0;
constexpr double kCg = 9.0;

}  // namespace

using TickMotion = MotionTest;

TEST_F(TickMotion, PositionWrapsAtTheAntimeridianAndFoldsAtThePoles) {
    struct Case {
        double lat, lon, wantLat, wantLon;
    };
    const Case cases[] = {
        {0, 180.2, 0, -179.8},   {0, -180.2, 0, 179.8},  {0, 180.0, 0, -180.0},   {0, -180.0, 0, -180.0},
        {45, 539.0, 45, 179.0},  {90.5, 10, 89.5, -170}, {-90.5, -170, -89.5, 10}, {30, 12.5, 30, 12.5},
    };
    for (const Case& c : cases) {
        double lat = c.lat;
        double lon = c.lon;
        gf_wrapPosition(lat, lon);
        EXPECT_NEAR(lat, c.wantLat, 1e-9) << c.lat << "," << c.lon;
        EXPECT_NEAR(lon, c.wantLon, 1e-9) << c.lat << "," << c.lon;
    }
}

// Towards a wanted heading the aircraft turns by turnRate per tick the short
// way, and not at all within half a degree.
TEST_F(TickMotion, TurnTowardsTheWantedHeadingWithADeadBand) {
    struct Case {
        double headingDeg, wantedDeg, afterDeg;
    };
    const double rate = 0.07;  // Large: degrees per tick
    const Case cases[] = {
        {10.0, 10.4, 10.0},          {10.0, 10.6, 10.0 + rate},    {10.0, 9.4, 10.0 - rate},
        {0.3, 359.7, 0.3 - rate},    {359.8, 0.4, 359.8 + rate},   {359.99, 0.6, 359.99 + rate - 360.0},
    };
    for (const Case& c : cases) {
        freshCase();
        LiveAc& ac = addActive(SizeCategory::Large, {sampleAt(kLat, kLon, 0, 5, 0, 9000)}, c.headingDeg);
        gf_setPhase(ac, AcPhase::parking);
        ac.targetBearing = c.wantedDeg * kDegToRad;
        lf_followCurve(ac);
        EXPECT_NEAR(deg(ac.heading), c.afterDeg, 1e-9) << c.headingDeg << " -> " << c.wantedDeg;
        EXPECT_GE(ac.heading, 0.0);
        EXPECT_LT(ac.heading, kTwoPi);
    }
}

// However tight the turn it was given (a curve to make up lost time, say),
// on the ground an aircraft turns no faster than three times its kind's
// rate; in the air the rate it was given holds.
TEST_F(TickMotion, OnTheGroundATurnNeverOutrunsThreeTimesItsKindsRate) {
    struct Case {
        const char* name;
        AcPhase phase;
        bool onTheGround;
        double turnedDeg;
    };
    const double base = 0.07;  // Large: degrees per tick
    const Case cases[] = {
        {"driving onto its stand", AcPhase::parking, true, 3 * base},
        {"taxiing, the way 30 degrees off", AcPhase::taxi, true, 3 * base},
        {"flying", AcPhase::flying, false, 10 * base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        LiveAc& ac = addActive(SizeCategory::Large, {sampleAt(kLat, kLon, c.onTheGround ? 0 : 3000, 20, 0, 9000)}, 0.0);
        ac.samples.front().dueTick = g_tick + 1000;
        gf_setPhase(ac, c.phase);
        ac.groundMode = c.onTheGround ? 1 : 0;
        ac.turnRateBase = base * kDegToRad;
        ac.turnRate = 10 * base * kDegToRad;
        ac.targetBearing = 30.0 * kDegToRad;
        ac.turningToBearing = 1;
        ac.latStep = 0.2 * std::cos(30.0 * kDegToRad) / 111132.95;
        ac.lonStep = 0.2 * std::sin(30.0 * kDegToRad) / (111132.95 * std::cos(kLat * kDegToRad));
        lf_followCurve(ac);
        EXPECT_NEAR(gf_normaliseRad(ac.heading) * kRadToDeg, c.turnedDeg, 1e-6);
    }
}

// On the ground an aircraft moves the way its nose points (its tail when
// pushed back, or pushed or towed back from where it stood, its stream
// slower than 4 kt): with the way up to 12 degrees off it makes its whole step,
// beyond that less, and from 27 degrees it creeps; while slowed it turns towards
// the way at its category's rate at least, and at twice that where it
// creeps round the way its nose points. Slower than 1 m/s it creeps into
// place keeping its nose; a helicopter may side-step, slower than 2.5 m/s or
// (slower than 5 m/s) near its sample, and comes round on the spot, drifting
// at that pace over the last 30 degrees.
TEST_F(TickMotion, OnTheGroundTheNoseLeadsTheWay) {
    struct Case {
        const char* name;
        SizeCategory category;
        AcPhase phase;
        double wayDeg;      // the step's direction; the nose points north
        double metres;      // the step's length
        double share;       // of the step made
        double turnedDeg;   // towards the way
        bool creeping = false;  // at 1.5 m/s the way the nose (tail) points
        double catchUpKt = 0.0;  // late (its sample 100 m on the way at 20 kt is due now), the rest at this
        double streamKt = 5.0;   // the sample's speed
        bool tailFirst = false;  // it goes tail first, pushed back
        bool stood = true;       // it stood still until now
        double pushedM = -1.0;   // pushed back tail first this far already; not pushed when negative
        bool turnsAtTaxi = false;  // its leg turns it well off its nose
        bool takeOffSeen = false;
        std::optional<double> streamNoseDeg = std::nullopt;  // the heading field of the report it goes to
        std::optional<double> headingFieldDeg = std::nullopt;  // its sample's heading field
        bool alongACurve = false;  // the step is along a curve of its own (its way onto a stand, say)
        // The track field of the report it goes to: the line the run goes along there.
        std::optional<double> runTrackDeg = std::nullopt;
        bool landed = false;   // rolling out after its landing
        // Its sample this far on along the way (0: where it is); a stretch
        // (15 m) or more on, another report 20 m beyond it, its fields alike.
        double sampleM = 0.0;
        // The roll came north at 60 kt along a line this far west of the
        // aircraft, heard up to 400 m south of it (0: no roll heard).
        double rollWestM = 0.0;
        // Its sample held where it lies by this many more reports, standing
        // (the stream stood there a while), their fields alike.
        int heldThere = 0;
        bool offItsPush = false;  // it was pushed back and stood there until now
    };
    const double rate = 0.07;  // Large: degrees per tick
    const Case cases[] = {
        {"10 degrees off", SizeCategory::Large, AcPhase::taxi, 10.0, 0.05, 1.0, rate},
        {"20 degrees off: slowed", SizeCategory::Large, AcPhase::taxi, 20.0, 0.05, (27.0 - 19.93) / 15.0, rate},
        {"40 degrees off: turning, creeping ahead", SizeCategory::Large, AcPhase::taxi, -40.0, 0.05, 0.3, -2 * rate,
         true},
        {"pushed back, the tail 10 degrees off", SizeCategory::Large, AcPhase::pushing_back, 190.0, 0.05, 1.0, rate},
        {"pushed back, the tail 40 degrees off", SizeCategory::Large, AcPhase::pushing_back, 220.0, 0.05, 0.3,
         2 * rate, true},
        {"creeping 90 degrees off, its stream at rest there", SizeCategory::Large, AcPhase::taxi, 90.0, 0.005, 1.0, 0.0},
        // A curve of its own is no noisy way: however slow, it steers round
        // onto it nose first rather than sliding along it sideways.
        {"creeping along a curve of its own 40 degrees off: turning, creeping ahead", SizeCategory::Large,
         AcPhase::parking, 40.0, 0.005, 1.0, 2 * rate, true, 0.0, 5.0, false, true, -1.0, false, false, std::nullopt,
         std::nullopt, true},
        // A sample 20 m on is no noise: however slow (a push's last metres,
        // a queue's long creep), it steers round onto it rather than sliding.
        {"creeping 40 degrees off to its sample 20 m on: turning, creeping ahead", SizeCategory::Large,
         AcPhase::taxi, 40.0, 0.005, 1.0, 2 * rate, true, 0.0, 5.0, false, true, -1.0, false, false, std::nullopt,
         std::nullopt, false, std::nullopt, false, 20.0},
        // So does it to where its stream comes to rest 10 m on, farther than
        // the feed's noise.
        {"creeping 40 degrees off to where its stream comes to rest 10 m on: turning, creeping ahead",
         SizeCategory::Large, AcPhase::taxi, 40.0, 0.005, 1.0, 2 * rate, true, 0.0, 0.0, false, true, -1.0, false,
         false, std::nullopt, std::nullopt, false, std::nullopt, false, 10.0},
        {"a helicopter side-stepping 90 degrees off", SizeCategory::Rotorcraft, AcPhase::taxi, 90.0, 0.02, 1.0, 0.0},
        // Hover-taxiing at 6 m/s its reports a few seconds apart lie near:
        // it still goes nose first.
        {"a helicopter at 6 m/s near its sample, 90 degrees off: turning on the spot", SizeCategory::Rotorcraft,
         AcPhase::taxi, 90.0, 0.06, 0.0, 2 * rate},
        {"a helicopter at 6 m/s, 20 degrees off: turning, drifting at 2.5 m/s", SizeCategory::Rotorcraft,
         AcPhase::taxi, 20.0, 0.06, 0.025 / 0.06, rate},
        {"a helicopter late, 90 degrees off: turning on the spot, the rest at 40 kt", SizeCategory::Rotorcraft,
         AcPhase::taxi, 90.0, 0.05, 0.0, 2 * rate, false, 40.0},
        {"a helicopter late, 20 degrees off: turning, drifting at 2.5 m/s, the rest at 40 kt",
         SizeCategory::Rotorcraft, AcPhase::taxi, 20.0, 0.05, 0.5, rate, false, 40.0},
        // Where its report tells its heading, a helicopter's nose goes there
        // rather than along its way: backing at 6 m/s with its nose as the
        // field says, it makes its whole step; side-stepping, it turns to it.
        {"a helicopter at 6 m/s, the way behind, its heading field its nose's: backing, its nose held",
         SizeCategory::Rotorcraft, AcPhase::taxi, 180.0, 0.06, 1.0, 0.0, false, 0.0, 5.0, false, true, -1.0, false,
         false, std::nullopt, 0.0},
        // Faster than it side-steps to a report whose speed field shows it
        // standing, it goes nose first: that report's heading field is one
        // held from where it stood. Its field fresh, it keeps to it.
        {"a helicopter at 6 m/s, the way 60 degrees off, its sample's fields stale (standing): turning to the way",
         SizeCategory::Rotorcraft, AcPhase::taxi, 60.0, 0.06, 0.0, 2 * rate, false, 0.0, 0.0, false, true, -1.0,
         false, false, std::nullopt, 0.0},
        {"a helicopter at 6 m/s, the way 60 degrees off, its heading field its nose's: its whole step, its nose held",
         SizeCategory::Rotorcraft, AcPhase::taxi, 60.0, 0.06, 1.0, 0.0, false, 0.0, 5.0, false, true, -1.0,
         false, false, std::nullopt, 0.0},
        // Side-stepping at 2 m/s onto a report that shows it standing (it
        // comes to rest there), it turns its nose to its way; its field fresh
        // (the report moving on), it keeps the nose the field shows.
        {"a helicopter at 2 m/s onto a report showing it standing, the way 30 degrees off: turning to the way",
         SizeCategory::Rotorcraft, AcPhase::taxi, 30.0, 0.02, 1.0, rate, false, 0.0, 0.0, false, true, -1.0, false,
         false, std::nullopt, 0.0},
        {"a helicopter at 2 m/s, the way 30 degrees off, its field fresh: its nose held", SizeCategory::Rotorcraft,
         AcPhase::taxi, 30.0, 0.02, 1.0, 0.0, false, 0.0, 5.0, false, true, -1.0, false, false, std::nullopt, 0.0},
        {"a helicopter side-stepping 90 degrees off, its heading field 40 degrees off: turning to it",
         SizeCategory::Rotorcraft, AcPhase::taxi, 90.0, 0.02, 1.0, rate, false, 0.0, 5.0, false, true, -1.0, false,
         false, std::nullopt, 40.0},
        // Twice the stream's 20 kt is more than an airliner taxis.
        {"20 degrees off and late: the rest at 30 kt", SizeCategory::Large, AcPhase::taxi, 20.0, 0.05,
         (27.0 - 19.93) / 15.0, rate, false, 30.0},
        // A push or tow back from where it stood (its stream slower than 4
        // kt): tail first, at 2.5 m/s at most; the way off to the side, it
        // comes round.
        {"the way behind at a push's 2 kt: tail first", SizeCategory::Large, AcPhase::taxi, 180.0, 0.02, 1.0, 0.0,
         false, 0.0, 2.0, true},
        {"the way behind at a push's 2 kt, its step at 10 kt: 2.5 m/s of it", SizeCategory::Large, AcPhase::taxi,
         180.0, 0.05, 0.5, 0.0, false, 0.0, 2.0, true},
        {"the way 60 degrees off the tail at 2 kt: coming round", SizeCategory::Large, AcPhase::taxi, 120.0, 0.05, 0.3,
         2 * rate, true, 0.0, 2.0},
        {"the way behind at 4 kt: coming round", SizeCategory::Large, AcPhase::taxi, 180.0, 0.05, 0.3, 2 * rate, true,
         0.0, 4.0},
        {"taxiing, the way behind at 2 kt: coming round", SizeCategory::Large, AcPhase::taxi, 180.0, 0.05, 0.3,
         2 * rate, true, 0.0, 2.0, false, false},
        {"pushed back 50 m, the way still behind: on tail first", SizeCategory::Large, AcPhase::taxi, 180.0, 0.02, 1.0,
         0.0, false, 0.0, 2.0, true, false, 50.0},
        // Once going, a report's speed field (stale, or the tug's jerk) does
        // not turn it round.
        {"pushed back 20 m, the way behind, the field at 8 kt: on tail first", SizeCategory::Large, AcPhase::taxi,
         180.0, 0.02, 1.0, 0.0, false, 0.0, 8.0, true, false, 20.0},
        {"pushed back 61 m, longer than a push: coming round", SizeCategory::Large, AcPhase::taxi, 180.0, 0.05, 0.3,
         2 * rate, true, 0.0, 2.0, false, false, 61.0},
        // Where the report it goes to carries the stream's heading field,
        // that tells: a nose against the way is a tow tail first however
        // long and fast, one along the way a backtrack turning round, never
        // tail first.
        {"towed 200 m, the stream's nose against the way at 8 kt: on tail first", SizeCategory::Large,
         AcPhase::taxi, 180.0, 0.02, 1.0, 0.0, false, 0.0, 8.0, true, false, 200.0, false, false, 0.0},
        {"moving off at 8 kt, the way 10 degrees off the tail, the stream's nose against it: tail first",
         SizeCategory::Large, AcPhase::taxi, 190.0, 0.02, 1.0, rate, false, 0.0, 8.0, true, true, -1.0, false, false,
         10.0},
        {"the way behind at 2 kt, the stream's nose along it (a backtrack): coming round", SizeCategory::Large,
         AcPhase::taxi, 180.0, 0.05, 0.3, 2 * rate, true, 0.0, 2.0, false, true, -1.0, false, false, 180.0},
        // Towed tail first as the stream's heading field shows it a stretch
        // on, it sets off tail first with the way well across its tail (a
        // push whose last turn went unheard), its tail coming round onto
        // the way, rather than nose first the whole tow; going tail first,
        // a field across the way (a coarse grid's step aside, a push ending
        // in a quarter turn) keeps it tail first.
        {"setting off at 8 kt, the way 80 degrees off the tail, the stream's nose against it 40 m on: tail first",
         SizeCategory::Large, AcPhase::taxi, 100.0, 0.02, 0.75, -2 * rate, false, 0.0, 8.0, true, true, -1.0, false,
         false, 280.0, std::nullopt, false, std::nullopt, false, 40.0},
        // Its nose along its stream's as the fields of several reports show
        // it, the stream standing a while at the report it goes to, it sets
        // off tail first for a way 50 degrees off its tail, its tail coming
        // round onto the way, rather than its nose against the stream's.
        {"setting off at 2 kt, the way 50 degrees off the tail 16 m on, held there, the fields along its nose: tail "
         "first",
         SizeCategory::Large, AcPhase::taxi, 130.0, 0.02, 0.75, -2 * rate, false, 0.0, 2.0, true, true, -1.0, false,
         false, 0.0, std::nullopt, false, std::nullopt, false, 16.0, 0.0, 2},
        // Just off its push, the tug still on, the stream's push ended 12 m
        // away behind the beam, its field still the nose the push left it
        // with: the tug pushes it on there, its tail coming round onto the
        // way, rather than it turning nose first across to the report and
        // going the tow that follows against its stream's nose.
        {"just off its push, setting off at 2 kt, the way 70 degrees off the tail 12 m on, the field along its nose: "
         "tail first",
         SizeCategory::Large, AcPhase::taxi, 110.0, 0.02, 0.75, -2 * rate, false, 0.0, 2.0, true, true, -1.0, false,
         false, 0.0, std::nullopt, false, std::nullopt, false, 12.0, 0.0, 0, true},
        {"... not off a push: nose first", SizeCategory::Large, AcPhase::taxi, 110.0, 0.02, 0.75, 2 * rate, false,
         0.0, 2.0, false, true, -1.0, false, false, 0.0, std::nullopt, false, std::nullopt, false, 12.0},
        // ... and 70 m on, the tow under way there after a pause of the
        // feed, its field across the nose (the stream's push ended in a
        // quarter turn the aircraft's own never made), the way 85 degrees
        // off the tail: towed tail first, not nose first against it.
        {"just off its push, the tow going on at 6 kt, the way 85 degrees off the tail 70 m on, the field 100 degrees "
         "off its nose: tail first",
         SizeCategory::Large, AcPhase::taxi, 95.0, 0.02, 0.75, -2 * rate, false, 0.0, 6.0, true, true, -1.0, false,
         false, 260.0, std::nullopt, false, std::nullopt, false, 70.0, 0.0, 0, true},
        {"pushed back 20 m, the way 60 degrees off the tail 5 m on, the stream's nose across it: on tail first",
         SizeCategory::Large, AcPhase::taxi, 120.0, 0.02, 0.75, -2 * rate, false, 0.0, 2.0, true, false, 20.0, false,
         false, 40.0, std::nullopt, false, std::nullopt, false, 5.0},
        // A tug tows faster than it pushes: its stream's nose against the
        // way over a stretch, tail first at up to 5 m/s.
        {"towed 20 m, the stream's nose against the way 40 m on, its step at 5 m/s: all of it tail first",
         SizeCategory::Large, AcPhase::taxi, 180.0, 0.05, 1.0, 0.0, false, 0.0, 8.0, true, false, 20.0, false, false,
         0.0, std::nullopt, false, std::nullopt, false, 40.0},
        {"pushed back 20 m, the way 60 degrees off the tail 20 m on, the stream's nose across it: on tail first",
         SizeCategory::Large, AcPhase::taxi, 120.0, 0.02, 0.75, -2 * rate, false, 0.0, 2.0, true, false, 20.0, false,
         false, 40.0, std::nullopt, false, std::nullopt, false, 20.0},
        // A step planned faster than it taxies (re-aimed tick by tick while
        // it steers round) is held to taxi speed.
        {"20 degrees off, its step at 49 kt: the rest at 30 kt", SizeCategory::Large, AcPhase::taxi, 20.0, 0.25,
         (27.0 - 19.93) / 15.0, rate, false, 30.0},
        // A stream at 60 kt: late, it would make the rest up at 60 kt; on a
        // leg that turns it well off its nose, at taxi speed till a take-off
        // is seen (its own roll).
        {"20 degrees off and late, the stream at 60 kt: the rest at 60 kt", SizeCategory::Large, AcPhase::taxi, 20.0,
         0.05, (27.0 - 19.93) / 15.0, rate, false, 60.0, 60.0},
        {"20 degrees off and late on a turning leg, the stream at 60 kt: the rest at 30 kt", SizeCategory::Large,
         AcPhase::taxi, 20.0, 0.05, (27.0 - 19.93) / 15.0, rate, false, 30.0, 60.0, false, true, -1.0, true},
        {"... a take-off seen since: the rest at 60 kt", SizeCategory::Large, AcPhase::taxi, 20.0, 0.05,
         (27.0 - 19.93) / 15.0, rate, false, 60.0, 60.0, false, true, -1.0, true, true},
        // Its take-off heard while it still taxies to the runway: the run
        // goes east from its report, across the aircraft's nose. Its roll
        // starts where it lines up on the run's line; the way there, however
        // late, and the turn onto it are a taxi's, and so is a step planned
        // faster (a jump of the feed across the field, say).
        {"... the run going on east across its nose: the rest at 30 kt", SizeCategory::Large, AcPhase::taxi, 20.0,
         0.05, (27.0 - 19.93) / 15.0, rate, false, 30.0, 60.0, false, true, -1.0, true, true, std::nullopt,
         std::nullopt, false, 90.0},
        {"a take-off seen, the run going on east across its nose, its step at 49 kt: 30 kt of it", SizeCategory::Large,
         AcPhase::taxi, 10.0, 0.25, 0.15433 / 0.25, rate, false, 0.0, 60.0, false, true, -1.0, false, true,
         std::nullopt, std::nullopt, false, 90.0},
        {"... the run going on north along its nose: the whole step", SizeCategory::Large, AcPhase::taxi, 10.0, 0.25,
         1.0, rate, false, 0.0, 60.0, false, true, -1.0, false, true, std::nullopt, std::nullopt, false, 0.5},
        // Rolling out, it keeps to the line its stream rolls along: a sample
        // 100 m on whose stream tracks east, well beside the aircraft's line
        // (a jump of the feed beside the runway), is taxied to.
        {"landed, its step at 49 kt to a sample 100 m on, the stream there tracking east: 30 kt of it",
         SizeCategory::Large, AcPhase::taxi, 10.0, 0.25, 0.15433 / 0.25, rate, false, 0.0, 60.0, false, true, -1.0,
         false, false, std::nullopt, std::nullopt, false, 90.0, true, 100.0},
        {"... the stream there tracking north along its way: the whole step", SizeCategory::Large, AcPhase::taxi, 10.0,
         0.25, 1.0, rate, false, 0.0, 60.0, false, true, -1.0, false, false, std::nullopt, std::nullopt, false, 10.0,
         true, 100.0},
        // ... but the roll came along a line 50 m west (the runway's): the
        // report after it lies off it, the stream turned off unheard, its
        // fields stale from the roll. However near that report's own line
        // the aircraft has come on its way across, it taxies there.
        {"... the roll heard along a line 50 m west of it: 30 kt of it", SizeCategory::Large, AcPhase::taxi, 10.0, 0.25,
         0.15433 / 0.25, rate, false, 0.0, 60.0, false, true, -1.0, false, false, std::nullopt, std::nullopt, false,
         10.0, true, 100.0, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        LiveAc& ac = addActive(c.category, {sampleAt(kLat, kLon, 0, 5, 0, 9000)}, 0.0);
        ac.samples.front().dueTick = g_tick + 1000;
        ac.samples.front().groundSpeedKt = c.streamKt;
        ac.stood = c.stood ? 1 : 0;
        ac.turnsAtTaxi = c.turnsAtTaxi ? 1 : 0;
        ac.takeOffSeen = c.takeOffSeen ? 1 : 0;
        ac.landed = c.landed ? 1 : 0;
        if (c.sampleM > 0.0) {
            ac.samples.front().lat = kLat + c.sampleM * std::cos(c.wayDeg * kDegToRad) / 111132.95;
            ac.samples.front().lon =
                kLon + c.sampleM * std::sin(c.wayDeg * kDegToRad) / (111132.95 * std::cos(kLat * kDegToRad));
        }
        ac.reversing = c.pushedM >= 0.0 ? 1 : 0;
        ac.reversedM = std::max(c.pushedM, 0.0);
        if (c.streamNoseDeg) {
            ac.samples.front().streamTick = g_tick + 1000;
            ac.samples.front().trueHeading = *c.streamNoseDeg * kDegToRad;
        }
        if (c.sampleM >= 15.0) {
            PosSample beyond = ac.samples.front();
            beyond.lat = kLat + (c.sampleM + 20.0) * std::cos(c.wayDeg * kDegToRad) / 111132.95;
            beyond.lon = kLon + (c.sampleM + 20.0) * std::sin(c.wayDeg * kDegToRad) /
                                    (111132.95 * std::cos(kLat * kDegToRad));
            beyond.dueTick = beyond.streamTick = g_tick + 2000;
            ac.samples.push_back(beyond);
        }
        for (int k = 1; k <= c.heldThere; ++k) {
            PosSample held = ac.samples.front();
            held.stationary = 1;
            held.groundSpeedKt = 0.0;
            held.dueTick = held.streamTick = g_tick + 1000 + 100 * k;
            ac.samples.insert(ac.samples.begin() + k, held);
        }
        if (c.headingFieldDeg) ac.samples.front().trueHeading = *c.headingFieldDeg * kDegToRad;
        if (c.runTrackDeg) ac.samples.front().trackDeg = *c.runTrackDeg;
        if (c.rollWestM > 0.0) {
            const double eastScale = 111132.95 * std::cos(kLat * kDegToRad);
            PosSample& to = ac.samples.front();
            to.streamTick = g_tick + 1000;
            PosSample earlier = sampleAt(kLat - 600.0 / 111132.95, kLon - c.rollWestM / eastScale, 0, 60, 0, 0);
            PosSample before = sampleAt(kLat - 400.0 / 111132.95, kLon - c.rollWestM / eastScale, 0, 60, 0, 0);
            earlier.trackDeg = before.trackDeg = 0.5;
            earlier.streamTick = g_tick - 700;
            before.streamTick = g_tick - 500;
            ac.reportGate.taken = {earlier, before, to};
        }
        if (c.catchUpKt > 0.0) {
            ac.samples.front() = sampleAt(kLat + 100.0 * std::cos(c.wayDeg * kDegToRad) / 111132.95,
                                          kLon + 100.0 * std::sin(c.wayDeg * kDegToRad) /
                                                     (111132.95 * std::cos(kLat * kDegToRad)),
                                          0, 20, 0, 9000);
            ac.samples.front().dueTick = g_tick + 1;
            ac.samples.front().groundSpeedKt = std::max(c.streamKt, 20.0);
            if (c.runTrackDeg) ac.samples.front().trackDeg = *c.runTrackDeg;
        }
        if (c.offItsPush) {
            // (Its stream stood 50 m north of it before the push.)
            gf_setPhase(ac, AcPhase::pushed_back);
            ac.standFirstLat = kLat + 50.0 / 111132.95;
            ac.standFirstLon = kLon;
        }
        gf_setPhase(ac, c.phase);
        ac.turnRate = ac.turnRateBase = rate * kDegToRad;
        ac.latStep = c.metres * std::cos(c.wayDeg * kDegToRad) / 111132.95;
        ac.lonStep = c.metres * std::sin(c.wayDeg * kDegToRad) / (111132.95 * std::cos(kLat * kDegToRad));
        if (c.alongACurve) {
            const double eastScale = 111132.95 * std::cos(kLat * kDegToRad);
            const auto along = [&](double m) {
                return GeoPoint{kLat + m * std::cos(c.wayDeg * kDegToRad) / 111132.95,
                                kLon + m * std::sin(c.wayDeg * kDegToRad) / eastScale};
            };
            gf_setCurve(ac, along(10.0), along(20.0));
            ac.curve.tStep = c.metres / 20.0;
        }
        lf_followCurve(ac);
        const double made = std::hypot((ac.lat - kLat) * 111132.95,
                                       (ac.lon - kLon) * 111132.95 * std::cos(kLat * kDegToRad));
        EXPECT_NEAR(made / c.metres, c.share, 0.01);
        EXPECT_NEAR(gf_normaliseRad(ac.heading) * kRadToDeg, c.turnedDeg, 1e-6);
        if (c.catchUpKt > 0.0) {
            const double perTickM = std::hypot(ac.latStep * 111132.95,
                                               ac.lonStep * 111132.95 * std::cos(kLat * kDegToRad));
            EXPECT_NEAR(perTickM * 100.0 * 3600.0 / kMetersPerNm, c.catchUpKt, 0.05);
        }
        EXPECT_EQ(ac.reversing != 0, c.tailFirst);
        if (c.creeping) {
            const double facing = c.phase == AcPhase::pushing_back ? ac.heading + kPi : ac.heading;
            const double wentDeg = std::atan2((ac.lon - kLon) * std::cos(kLat * kDegToRad), ac.lat - kLat) * kRadToDeg;
            EXPECT_NEAR(gf_normaliseRad(wentDeg * kDegToRad - facing) * kRadToDeg, 0.0, 0.01);
        }
    }
}

// Creeping (slower than 1 m/s) to a sample a few metres off, its stream
// going on after it (a queue creeping on a noisy grid): the way there is
// noise. The aircraft goes along its nose only, never sideways or back, and
// turns its nose only to the way a sample 15 m or more off shows. So it does
// to the newest report heard while its field shows it moving on, and at any
// pace to one shorter than a stretch whose field shows a creep, well aside
// yet ahead, or that lies well aside (or behind) while the stream goes on
// past it along the nose (rolling out at a taxi's pace too), or aside
// away from the way the stream on shows, or to the newest report heard,
// well aside yet ahead, while its field shows the stream taxiing on; and
// creeping to where its stream came to rest well aside within a stretch.
TEST_F(TickMotion, CreepingOnANoisyWayItGoesAlongItsNose) {
    struct Case {
        const char* name;
        double wayDeg;                    // the step's direction; the nose points north
        std::optional<double> aheadDeg;   // a queued sample 40 m off this way
        double share;                     // of the step made, along the nose
        double turnedDeg;
        double legM = 4.0;                // how far off the sample lies
        double metres = 0.005;            // the step's length
        bool alone = false;               // the newest report heard, its field at 2 kt
        double fieldKt = 2.0;             // the near sample's speed field
        bool landed = false;              // rolling out after its landing
        bool takeOffSeen = false;         // taxiing still to where it lines up
        bool tailFirst = false;           // towed tail first: its nose south, its tail north
    };
    const double rate = 0.07;
    const Case cases[] = {
        {"90 degrees off, none farther: it stays, its nose kept", 90.0, std::nullopt, 0.0, 0.0},
        {"30 degrees off, none farther: along its nose", 30.0, std::nullopt, std::cos(30.0 * kDegToRad), 0.0},
        {"behind it: it stays", 180.0, std::nullopt, 0.0, 0.0},
        {"30 degrees off, the stream on 40 m east: turning that way", 30.0, 90.0, std::cos(30.0 * kDegToRad), rate},
        {"ahead, the stream on 40 m north: no turn", 0.0, 0.0, 1.0, 0.0},
        {"30 degrees off, the newest report heard, moving on: along its nose", 30.0, std::nullopt,
         std::cos(30.0 * kDegToRad), 0.0, 4.0, 0.005, true},
        {"30 degrees off, 10 m on at 3 m/s, its field at 2 kt: along its nose", 30.0, std::nullopt,
         std::cos(30.0 * kDegToRad), 0.0, 10.0, 0.03},
        {"40 degrees off, 10 m on at 3 m/s, its field at 10 kt, the stream on 40 m north: along its nose", 40.0, 0.0,
         std::cos(40.0 * kDegToRad), 0.0, 10.0, 0.03, false, 10.0},
        {"11 m behind it at 3 m/s, its field at 6 kt, the stream on 40 m north: it stays", 180.0, 0.0, 0.0, 0.0, 11.0,
         0.03, false, 6.0},
        {"rolling out at 3 m/s, 40 degrees off, 10 m on, its field at 10 kt, the stream on 40 m north: along its nose",
         40.0, 0.0, std::cos(40.0 * kDegToRad), 0.0, 10.0, 0.03, false, 10.0, true},
        // Taxiing at 8 kt, a sample 10 m on and 30 degrees aside while the
        // stream on 40 m lies ahead of the nose: a zigzag of the noise.
        {"30 degrees off, 10 m on at 4 m/s, the stream on 40 m north: along its nose", 30.0, 0.0,
         std::cos(30.0 * kDegToRad), 0.0, 10.0, 0.04, false, 8.0},
        // The newest report heard, 10 m on, its field showing the stream
        // taxiing on (the last of a stream that ends taxiing): no report
        // beyond tells the way, the leg aside is the grid's noise.
        {"40 degrees off, 10 m on at 4 m/s, the newest report heard, its field at 9 kt: along its nose", 40.0,
         std::nullopt, std::cos(40.0 * kDegToRad), 0.0, 10.0, 0.04, true, 9.0},
        // Setting off round a corner, a sample 10 m on lies aside away from
        // the way the stream on 40 m shows: the nose comes round onto that
        // way only.
        {"30 degrees off westwards, 10 m on at 4 m/s, the stream on 40 m 40 degrees east: along its nose, turning east",
         330.0, 40.0, std::cos(30.0 * kDegToRad), rate, 10.0, 0.04, false, 8.0},
        {"30 degrees off, 10 m on at 3 m/s, its field at 2 kt, a take-off seen ahead: along its nose", 30.0,
         std::nullopt, std::cos(30.0 * kDegToRad), 0.0, 10.0, 0.03, false, 2.0, false, true},
        // Towed tail first, a leg shorter than a stretch well aside of its
        // tail is the grid's noise: along its tail only, at a push's pace.
        {"towed tail first, 30 degrees off its tail 10 m on at 5 m/s: along its tail at 2.5 m/s", 30.0, std::nullopt,
         0.5, 0.0, 10.0, 0.05, false, 2.0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        const double metres = c.metres;
        const auto offset = [](double bearingDeg, double m) {
            return std::pair{kLat + m * std::cos(bearingDeg * kDegToRad) / 111132.95,
                             kLon + m * std::sin(bearingDeg * kDegToRad) / (111132.95 * std::cos(kLat * kDegToRad))};
        };
        const auto [nearLat, nearLon] = offset(c.wayDeg, c.legM);
        PosSample near = sampleAt(nearLat, nearLon, 0, c.fieldKt, 0, 9000);
        near.streamTick = 9000;
        std::vector<PosSample> samples{near};
        PosSample after = near;
        after.stationary = 1;
        after.dueTick = after.streamTick = 9500;
        if (c.aheadDeg) {
            const auto [aheadLat, aheadLon] = offset(*c.aheadDeg, 40.0);
            after.lat = aheadLat;
            after.lon = aheadLon;
            after.stationary = 0;
        }
        if (!c.alone) samples.push_back(after);
        LiveAc& ac = addActive(SizeCategory::Large, samples, 0.0);
        ac.lat = kLat;
        ac.lon = kLon;
        ac.samples.front().dueTick = g_tick + 800;
        ac.takeOffSeen = c.takeOffSeen ? 1 : 0;
        gf_setPhase(ac, AcPhase::taxi);
        ac.landed = c.landed ? 1 : 0;
        if (c.tailFirst) {
            ac.heading = kPi;
            ac.reversing = 1;
        }
        const double startHeading = ac.heading;
        ac.turnRate = ac.turnRateBase = rate * kDegToRad;
        ac.latStep = metres * std::cos(c.wayDeg * kDegToRad) / 111132.95;
        ac.lonStep = metres * std::sin(c.wayDeg * kDegToRad) / (111132.95 * std::cos(kLat * kDegToRad));
        lf_followCurve(ac);
        const double north = (ac.lat - kLat) * 111132.95;
        const double east = (ac.lon - kLon) * 111132.95 * std::cos(kLat * kDegToRad);
        EXPECT_NEAR(north / metres, c.share, 0.01) << "along the nose (the tail)";
        EXPECT_NEAR(east / metres, 0.0, 0.01) << "never sideways";
        EXPECT_NEAR(gf_normaliseRad(ac.heading - startHeading) * kRadToDeg, c.turnedDeg, 1e-6);
    }
}

// Along a taxi curve the aircraft keeps an even pace, wherever the control
// point lies: from a sample just ahead (the control point) to one far on
// after a pause in the reports it neither crawls away nor races at the end,
// and it is at the curve's end when its time is up.
TEST_F(TickMotion, AlongATaxiCurveThePaceIsEven) {
    struct Case {
        const char* name;
        double controlNorthM, controlEastM, endNorthM, endEastM;
    };
    const Case cases[] = {{"the control point close to the start", 30.0, 0.0, 320.0, 40.0},
                          {"the control point close to the end", 250.0, 0.0, 320.0, 20.0},
                          {"the control point on the start", 0.0, 0.0, 300.0, 30.0}};
    constexpr int kTicks = 2400;
    const double eastScale = 111132.95 * std::cos(kLat * kDegToRad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        LiveAc& ac = addActive(SizeCategory::Large, {sampleAt(kLat, kLon, 0, 15, 0, 9000)}, 0.0);
        ac.samples.front().dueTick = g_tick + kTicks;
        gf_setPhase(ac, AcPhase::taxi);
        ac.turnRate = ac.turnRateBase = 0.07 * kDegToRad;
        gf_setCurve(ac, GeoPoint{kLat + c.controlNorthM / 111132.95, kLon + c.controlEastM / eastScale},
                    GeoPoint{kLat + c.endNorthM / 111132.95, kLon + c.endEastM / eastScale});
        ac.curve.tStep = 1.0 / kTicks;
        const double wholeM = gf_curveLengthM(ac.curve, 0.0, 1.0);
        double fewestM = 1e9, mostM = 0.0;
        for (int k = 0; k < kTicks - 1; ++k) {
            const double lat = ac.lat, lon = ac.lon;
            lf_followCurve(ac);
            const double stepM = std::hypot((ac.lat - lat) * 111132.95, (ac.lon - lon) * eastScale);
            if (k >= 3) fewestM = std::min(fewestM, stepM);  // the first steps start a curve leaving its start
            mostM = std::max(mostM, stepM);
        }
        EXPECT_LE(mostM / fewestM, 1.05);
        EXPECT_NEAR(mostM, wholeM / kTicks, 0.05 * wholeM / kTicks);
        EXPECT_NEAR(ac.curve.t, 1.0, 0.002) << "at its end when its time is up";
    }
}

// A helicopter leaving along a curve (the start of its lift-off along the
// stream's way) with its nose far off the curve's way turns on the spot
// before it goes, nose first: it does not slide sideways along the curve.
TEST_F(TickMotion, AHelicopterAlongItsCurveTurnsOnTheSpotFirst) {
    const double eastScale = 111132.95 * std::cos(kLat * kDegToRad);
    LiveAc& ac = addActive(SizeCategory::Rotorcraft, {sampleAt(kLat, kLon, 0, 20, 0, 9000)}, 0.0);
    ac.samples.front().dueTick = g_tick + 2400;
    gf_setPhase(ac, AcPhase::taxi);
    ac.turnRate = ac.turnRateBase = 0.05 * kDegToRad;
    gf_setCurve(ac, GeoPoint{kLat, kLon + 30.0 / eastScale}, GeoPoint{kLat + 20.0 / 111132.95, kLon + 300.0 / eastScale});
    ac.curve.tStep = 1.0 / 2400;  // 12.5 m/s
    lf_followCurve(ac);
    EXPECT_EQ(ac.lat, kLat);
    EXPECT_EQ(ac.lon, kLon);
    EXPECT_NEAR(ac.heading * kRadToDeg, 0.1, 1e-6) << "round at twice its rate";
    while (ac.heading * kRadToDeg < 55.0) lf_followCurve(ac);
    EXPECT_EQ(ac.lon, kLon) << "still on the spot 35 degrees off";
    while (ac.heading * kRadToDeg < 62.0) lf_followCurve(ac);
    EXPECT_GT(ac.lon, kLon) << "drifting along its way once nearly round";
}

TEST_F(TickMotion, PushedBackAircraftKeepsItsPlaceAndABrokenCurveIsLogged) {
    LiveAc& ac = addActive(SizeCategory::Large, {sampleAt(kLat, kLon, 0, 5, 0, 9000)});
    gf_setPhase(ac, AcPhase::pushed_back);
    ac.latStep = 0.001;
    lf_followCurve(ac);
    EXPECT_EQ(ac.lat, kLat);

    gf_setPhase(ac, AcPhase::taxi);
    ac.curve.controlEastM = ac.curve.controlNorthM = 10.0;
    ac.curve.endEastM = ac.curve.endNorthM = 20.0;
    ac.curve.xStart = 2.0;  // the curve's parameter lies outside its range
    ac.curve.xEnd = 3.0;
    ac.curve.tStep = 0.25;
    lf_followCurve(ac);
    EXPECT_EQ(ac.lat, kLat);
    EXPECT_TRUE(log.contains("TST123 error in curve at index: 0.25"));
}

// On short final the descent flattens in four stages, judged by the height
// above the park airport even while the simulator's height above ground is
// stale; the simulator's on-ground report then starts the touch-down.
TEST_F(TickMotion, FlareStagesFromTheHeightAboveTheParkAirportThenTouchDown) {
    setParkAirport(kLat, kLon, static_cast<float>(kElevation));
    LiveAc& ac = addActive(SizeCategory::Large, {sampleAt(kLat, kLon, 1045.05, 140, -700, 90000),
                                                 sampleAt(kLat + 0.1, kLon, 0, 130, 0, 99000)});
    ac.altitudeFt = kElevation + 45.05;
    ac.approach = 1;
    ac.altAboveGround = 300.0;  // higher than the height above the airport
    ac.climbStep = -0.15;
    ac.pitch = -2.0 * kDegToRad;
    ac.latStep = 1e-7;

    struct Stage {
        double heightAbove, climbStep, verticalSpeed;
    };
    const Stage stages[] = {{30, -0.1, -601}, {20, -0.075, -450}, {10, -0.05, -300}, {3, -0.025, -150}};
    double previousHeight = ac.altitudeFt - kElevation;
    while (ac.flareStage < 4 && g_tick.load() < 2000) {
        const double height = ac.altitudeFt - kElevation;
        const std::int32_t stage = ac.flareStage;
        const double pitchBefore = ac.pitch;
        tick();
        if (ac.flareStage == stage) {
            previousHeight = height;
            continue;
        }
        ASSERT_EQ(ac.flareStage, stage + 1);
        const Stage& s = stages[stage];
        EXPECT_LE(height, kCg + s.heightAbove) << "stage " << stage + 1;
        EXPECT_GT(previousHeight, kCg + s.heightAbove) << "stage " << stage + 1 << " not a tick late";
        EXPECT_DOUBLE_EQ(ac.climbStep, s.climbStep);
        EXPECT_DOUBLE_EQ(ac.samples.front().verticalSpeed, s.verticalSpeed);
        EXPECT_NEAR(ac.altitudeFt - kElevation, height + s.climbStep, 1e-9);
        if (stage == 0) {
            EXPECT_EQ(g_fastRangeRequests, 1) << "the simulator is asked more often now";
            EXPECT_NEAR(ac.pitchStep, (-4.0 * kDegToRad - pitchBefore) / 400, 1e-15);
        }
        if (stage == 2) {
            EXPECT_EQ(sim.valuesOf(EVT_THROTTLE_SET), std::vector<std::uint32_t>{0});
        }
        previousHeight = height;
    }
    ASSERT_EQ(ac.flareStage, 4);
    EXPECT_GE(deg(ac.pitch), -4.0 - 1e-12) << "the nose rises no higher than 4 deg";

    const double heading = ac.heading;
    gf_pushAcEvent({ac.objectId, 1, 0, AcEventKind::onGround, kElevation, 2.0});
    tick();
    EXPECT_EQ(ac.landed, 1);
    EXPECT_EQ(ac.noseDown, 1);
    EXPECT_EQ(ac.groundMode, 1);
    EXPECT_EQ(ac.approach, 0);
    EXPECT_EQ(ac.wantsStand, 1);
    EXPECT_EQ(g_fastRangeRequests, 0);
    EXPECT_EQ(ac.touchdownHeading, heading);
    EXPECT_EQ(ac.altitudeFt, kElevation + kCg);
    EXPECT_EQ(sim.valuesOf(EVT_SPOILERS_SET), std::vector<std::uint32_t>{16383});
    ASSERT_EQ(sim.controls.size(), 1u);
    EXPECT_EQ(sim.controls[0].objectId, ac.objectId);
    EXPECT_EQ(sim.controls[0].spoilers, 100.0);
    EXPECT_EQ(sim.controls[0].throttle1, 100.0);
    EXPECT_EQ(sim.controls[0].throttle2, 100.0);
    EXPECT_EQ(g_replaceCheckIds, std::deque<std::uint32_t>{ac.hexId});

    // The nose comes down to the static pitch over touchdownSteps (350) ticks.
    int ticks = 1;
    while (ac.noseDown != 0 && ticks < 1000) {
        tick();
        ++ticks;
    }
    EXPECT_GE(ticks, 350);
    EXPECT_LE(ticks, 351);
    EXPECT_EQ(ac.pitch, ac.staticPitch);
    EXPECT_EQ(ac.bank, 0.0);
    EXPECT_EQ(ac.flareStage, 0);
}

TEST_F(TickMotion, WithoutAParkAirportTheFlareStartsByHeightAboveGround) {
    for (const double aboveGround : {38.9, 39.1}) {
        freshCase();
        LiveAc& ac = addActive(SizeCategory::Large, {sampleAt(kLat, kLon, 500, 140, -700, 90000),
                                                     sampleAt(kLat + 0.1, kLon, 0, 130, 0, 99000)});
        ac.approach = 1;
        ac.altAboveGround = aboveGround;
        tick();
        EXPECT_EQ(ac.flareStage, aboveGround <= kCg + 30 ? 1 : 0) << aboveGround;
    }
}

TEST_F(TickMotion, OnGroundReports) {
    struct Case {
        const char* name;
        SizeCategory category;
        AcPhase phase;
        std::uint8_t approach;
        std::int32_t flareStage;
        std::uint8_t fsltl;
        std::uint32_t onGround;
        std::int32_t rotationCounter;
        std::uint8_t groundModeBefore;
        bool landed;
        bool groundMode;
        double throttlePercent;  // of the controls block; 0 = none written
        double altitudeAfter;
        // A helicopter's one sample on the ground, standing this far north of
        // where it sets down (none: the samples above), its report due in the
        // delayed stream this many ticks after now (before it: less than 0),
        // and whether the sample is moved to where it set down.
        std::optional<double> spotAheadM = std::nullopt;
        std::int32_t spotDueInTicks = 0;
        bool spotMovedToIt = false;
    };
    const Case cases[] = {
        {"landing airliner", SizeCategory::Large, AcPhase::flying, 1, 3, 0, 1, 1, 0, true, true, 100, 1009},
        {"landing with reversers", SizeCategory::Large, AcPhase::flying, 1, 4, 1, 1, 1, 0, true, true, -100, 1009},
        {"landing light aircraft", SizeCategory::Light, AcPhase::flying, 1, 2, 0, 1, 1, 0, true, true, 0, 1009},
        {"on the ground without a landing", SizeCategory::Large, AcPhase::flying, 0, 0, 0, 1, 1, 0, false, true, 0,
         1009},
        {"still in the air", SizeCategory::Large, AcPhase::flying, 1, 3, 0, 0, 1, 0, false, false, 0, 1050},
        {"taking off", SizeCategory::Large, AcPhase::take_off, 0, 0, 0, 1, 50, 0, false, false, 0, 1009},
        {"already on the ground", SizeCategory::Large, AcPhase::taxi, 0, 0, 0, 1, 1, 1, false, true, 0, 1009},
        // Come down short of where its delayed stream comes to rest (its last
        // report in the air still moving), it hover-taxies on there; come
        // down after its stream came to rest, it stands where it set down,
        // its reports about the spot as far off as a coarse grid puts them.
        {"a helicopter set down 25 m short of where its stream comes to rest", SizeCategory::Rotorcraft,
         AcPhase::flying, 0, 0, 0, 1, 1, 0, false, true, 0, 1009, 25.0, 300, false},
        {"a helicopter set down 5 m off where its stream comes to rest", SizeCategory::Rotorcraft, AcPhase::flying, 0,
         0, 0, 1, 1, 0, false, true, 0, 1009, 5.0, 300, true},
        {"a helicopter set down 25 m off where its stream rests already", SizeCategory::Rotorcraft, AcPhase::flying, 0,
         0, 0, 1, 1, 0, false, true, 0, 1009, 25.0, -300, true},
    };
    for (const Case& c : cases) {
        freshCase();
        LiveAc& ac = addActive(c.category, {sampleAt(kLat, kLon, 1050, 140, -300, 90000),
                                            sampleAt(kLat + 0.1, kLon, 0, 130, 0, 99000)});
        gf_setPhase(ac, c.phase);
        ac.approach = c.approach;
        ac.flareStage = c.flareStage;
        ac.fsltlTitle = c.fsltl;
        ac.rotationCounter = c.rotationCounter;
        ac.groundMode = c.groundModeBefore;
        ac.altitudeFt = 1050.0;
        if (c.spotAheadM) {
            const std::int32_t due = g_tick.load() + c.spotDueInTicks;
            ac.samples = {sampleAt(kLat + *c.spotAheadM / kMetresPerDegreeLat, kLon, 0, 0, 0, due)};
            ac.samples.front().streamTick = due;
            ac.lat = kLat;
            ac.lon = kLon;
        }
        gf_pushAcEvent({ac.objectId, c.onGround, 0, AcEventKind::onGround, 1000.0, 42.0});
        gf_handleAcEvents();
        if (c.spotAheadM) {
            const double offM = gf_distanceNm(gf_samplePoint(ac.samples.front()), GeoPoint{kLat, kLon}) * kMetersPerNm;
            EXPECT_NEAR(offM, c.spotMovedToIt ? 0.0 : *c.spotAheadM, 0.1) << c.name;
            EXPECT_EQ(ac.phase, AcPhase::taxi) << c.name;
        }
        EXPECT_EQ(ac.landed != 0, c.landed) << c.name;
        EXPECT_EQ(ac.groundMode != 0, c.groundMode) << c.name;
        EXPECT_EQ(ac.altAboveGround, 42.0) << c.name;
        EXPECT_EQ(ac.altitudeFt, c.altitudeAfter) << c.name;
        if (c.throttlePercent == 0.0) {
            EXPECT_TRUE(sim.controls.empty()) << c.name;
        } else {
            ASSERT_EQ(sim.controls.size(), 1u) << c.name;
            EXPECT_EQ(sim.controls[0].throttle1, c.throttlePercent) << c.name;
        }
        sim.frame();
        EXPECT_EQ(sim.valuesOf(EVT_SPOILERS_SET).size(), c.landed ? 1u : 0u) << c.name;
    }
}

TEST_F(TickMotion, TouchDownWithoutStepsIsLogged) {
    LiveAc& ac =
        addActive(SizeCategory::Large, {sampleAt(kLat, kLon, 1010, 140, -300, 90000), sampleAt(kLat + 0.1, kLon, 0, 130, 0, 99000)});
    ac.approach = 1;
    ac.touchdownSteps = 0;
    gf_pushAcEvent({ac.objectId, 1, 0, AcEventKind::onGround, 1000.0, 1.0});
    gf_handleAcEvents();
    EXPECT_TRUE(log.contains("TST123 ! onGround slots 0.0"));
    EXPECT_EQ(ac.pitchStep, ac.staticPitch);
    EXPECT_EQ(ac.bankStep, 0.0);
}

// lf_takeOff leaves the counter at rotationSteps (100 here): the wheels leave
// the ground at once, the nose rises for 99 ticks, the altitude holds at the
// 100th and then climbs by a tenth, a fifth, a half and the whole climb step.
TEST_F(TickMotion, RotationAndClimbOut) {
    sim.terrainFt = 91.0;
    sim.reportEvery = 20;
    LiveAc& ac = addActive(SizeCategory::Large, {sampleAt(kLat, kLon, 0, 150, 1500, 900000),
                                                 sampleAt(kLat + 0.5, kLon, 3000, 200, 1500, 990000)});
    gf_setPhase(ac, AcPhase::take_off);
    ac.altitudeFt = 100.0;
    ac.altAboveGround = 9.0;
    ac.pitch = ac.staticPitch;
    ac.rotationCounter = 100;
    ac.pitchStep = (ac.takeOffPitch - ac.pitch) / 100;
    ac.climbStep = 0.6;
    ac.lastThrottle = 4;
    ac.latStep = 1e-6;

    std::vector<double> altitude{ac.altitudeFt};
    std::vector<double> pitch{ac.pitch};
    std::int32_t flyingAt = -1;
    std::int32_t gearUpAt = -1;
    while (g_tick.load() < 3000 && flyingAt < 0) {
        tick();
        if (g_tick.load() == 1) {
            EXPECT_EQ(ac.groundMode, 0) << "cleared on the first tick";
        }
        altitude.push_back(ac.altitudeFt);
        pitch.push_back(ac.pitch);
        if (gearUpAt < 0 && !sim.valuesOf(EVT_GEAR_SET).empty()) gearUpAt = g_tick.load();
        if (ac.phase == AcPhase::flying) flyingAt = g_tick.load();
    }
    for (int t = 1; t <= 99; ++t) EXPECT_LT(pitch[t], pitch[t - 1]) << "rotating at tick " << t;
    EXPECT_NEAR(pitch[99], ac.staticPitch + 0.99 * (ac.takeOffPitch - ac.staticPitch), 1e-12) << "99 of 100 steps";
    for (int t = 1; t <= 100; ++t) EXPECT_EQ(altitude[t], 100.0) << "on the ground until tick " << t;
    struct Band {
        int from, to;
        double climb;
    };
    for (const Band& b : {Band{101, 199, 0.06}, Band{200, 299, 0.12}, Band{300, 399, 0.3}, Band{400, 450, 0.6}})
        for (int t = b.from; t <= b.to; ++t) EXPECT_NEAR(altitude[t] - altitude[t - 1], b.climb, 1e-9) << t;
    EXPECT_EQ(gearUpAt, 400) << "gear up with the first whole climb step";
    EXPECT_EQ(sim.valuesOf(EVT_GEAR_SET), std::vector<std::uint32_t>{0});

    // Flying once the simulator reports 800 ft above the ground and the nose
    // is at the climb pitch: climb power, and the counter back at 1.
    ASSERT_GT(flyingAt, 0);
    EXPECT_EQ(ac.rotationCounter, 1);
    EXPECT_GE(ac.altAboveGround, 800.0);
    EXPECT_LE(ac.pitch, ac.climbPitch);
    EXPECT_LT(ac.altitudeFt - 91.0, 800.0 + 0.6 * 22) << "within one report of passing 800 ft";
    EXPECT_EQ(sim.valuesOf(EVT_THROTTLE_SET), std::vector<std::uint32_t>{11468});
}

// A helicopter lifts straight off, level: no rotation, whatever nose-up
// its type's record gives a take-off, up to and on into its flight (a pitch
// run on past straight up is refused by the simulator with the whole update).
TEST_F(TickMotion, AHelicopterLiftsOffLevel) {
    sim.terrainFt = 91.0;
    sim.reportEvery = 20;
    LiveAc& ac = addActive(SizeCategory::Rotorcraft, {sampleAt(kLat, kLon, 0, 0, 500, 900000),
                                                      sampleAt(kLat + 0.01, kLon, 300, 40, 500, 990000)});
    gf_setPhase(ac, AcPhase::taxi);
    ac.altitudeFt = 100.0;
    ac.altAboveGround = 9.0;
    ac.pitch = ac.staticPitch;
    ac.takeOffPitch = -20.0 * kDegToRad;
    ac.climbStep = 0.25;
    lf_takeOff(ac);
    for (int k = 0; k < 6000; ++k) {
        tick();
        ASSERT_NEAR(ac.pitch, ac.staticPitch, 1e-9) << "tick " << k << ", " << gf_phaseName(ac.phase);
    }
    EXPECT_EQ(ac.phase, AcPhase::flying) << "lifted off and flying";
}
