// The report gate, report by report: which reports of an aircraft it takes
// and which it drops, and when, for the streams a real surface feed sends
// (strays, jumps, spots the reports dwell at, flipped flags, pauses, speed
// fields that lag a take-off roll). Each row is one stream: its first report
// is the one taken before, the others come at their times; the gate is asked
// every tick, as the engine asks it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ground_fixture.h"
#include "traffic/motion_math.h"
#include "traffic/report_gate.h"

namespace {

using ground_test::GroundTest;
using ground_test::moved;

struct Report {
    double t;                 // s from the first
    double northM, eastM;     // from the field's point
    double kt;                // speed field
    double aboveFieldFt = 0;  // flagged airborne when above 0
    bool refused = false;     // a repeat refused before the gate
    double trackDeg = 0.0;    // track field (0: none sent)
    double heardLateS = 0.0;  // heard this long after its time (due 30 s after its time all the same)
};

enum class Verdict { taken, dropped, waiting, refused };

struct Settled {
    Verdict verdict = Verdict::waiting;
    double atS = 0.0;           // when (s from the first report)
    double kt = 0.0;            // its speed field as taken
    bool airborne = false;      // its flag as taken
};

class ReportGate : public GroundTest {
protected:
    static PosSample sampleOf(const Report& r) {
        const GeoPoint at = moved(moved({engine_test::kFieldLat, engine_test::kFieldLon}, 0.0, r.northM), 90.0, r.eastM);
        PosSample s;
        s.lat = at.lat;
        s.lon = at.lon;
        s.groundSpeedKt = s.trueAirspeedKt = r.kt;
        s.trackDeg = r.trackDeg;
        if (r.aboveFieldFt > 0.0) {
            s.altitudeFt = engine_test::kFieldElevationFt + r.aboveFieldFt;
            s.airborne = 1;
        }
        return s;
    }

    // Feeds the reports after the first (taken already) at their times, due
    // 30 s later, and settles the queue every tick until `untilS`.
    // From `spawnFromS` on the queue is settled as just before a spawn.
    std::vector<Settled> run(const std::string& type, const std::vector<Report>& reports, double untilS,
                             bool onTheGround = true, bool takingOff = false, double spawnFromS = 1e9,
                             double samplesEndS = 1e6) {
        constexpr std::int32_t kStart = 100000;
        LiveAc& aircraft = place(type, AcPhase::taxi, {engine_test::kFieldLat, engine_test::kFieldLon}, 90.0);
        aircraft.groundMode = onTheGround ? 1 : 0;
        aircraft.takeOffSeen = takingOff ? 1 : 0;
        aircraft.approach = onApproach_ ? 1 : 0;
        aircraft.altitudeFt = engine_test::kFieldElevationFt + 9.0;  // standing on the field
        // The aircraft reaches its last sample then.
        aircraft.samples.back().dueTick = kStart + static_cast<std::int32_t>(samplesEndS * 100.0);
        PosSample first = sampleOf(reports.front());
        first.streamTick = first.dueTick = kStart + 3000;
        aircraft.reportGate.taken.push_back(first);
        aircraft.reportGate.lastHeardTick = first.streamTick;
        std::vector<Settled> settled(reports.size());
        settled.front().verdict = Verdict::taken;
        std::size_t next = 1, nextSettled = 1;
        const auto settleNow = [&](std::int32_t tick, bool atOnce) {
            for (const PosSample& taken : gf_settleReports(aircraft, tick, atOnce)) {
                while (nextSettled < reports.size() &&
                       kStart + 3000 + static_cast<std::int32_t>(reports[nextSettled].t * 100.0) != taken.streamTick) {
                    if (reports[nextSettled].refused) {
                        settled[nextSettled++].verdict = Verdict::refused;
                        continue;
                    }
                    settled[nextSettled].verdict = Verdict::dropped;
                    settled[nextSettled++].atS = (tick - kStart) / 100.0;
                }
                if (nextSettled >= reports.size()) break;
                settled[nextSettled] = {Verdict::taken, (tick - kStart) / 100.0, taken.groundSpeedKt, taken.airborne != 0};
                ++nextSettled;
            }
        };
        // (Heard in order: a report heard late holds back those after it.)
        const auto heardTick = [&](const Report& r) {
            return kStart + static_cast<std::int32_t>((r.t + r.heardLateS) * 100.0);
        };
        for (std::int32_t tick = kStart; tick <= kStart + static_cast<std::int32_t>(untilS * 100.0); ++tick) {
            while (next < reports.size() && heardTick(reports[next]) <= tick) {
                PosSample s = sampleOf(reports[next]);
                s.streamTick = s.dueTick = kStart + static_cast<std::int32_t>(reports[next].t * 100.0) + 3000;
                if (reports[next].refused)
                    gf_noteRefused(aircraft, s);
                else
                    gf_queueReport(aircraft, s, tick);
                ++next;
            }
            settleNow(tick, (tick - kStart) / 100.0 >= spawnFromS);
        }
        // Reports dropped after the last one taken.
        // (the newest ones still queued wait; refused ones never were).
        std::size_t waiting = aircraft.reportGate.queued.size();
        for (std::size_t k = reports.size(); k-- > nextSettled;) {
            if (reports[k].refused)
                settled[k].verdict = Verdict::refused;
            else if (waiting > 0)
                --waiting;
            else
                settled[k].verdict = Verdict::dropped;
        }
        return settled;
    }

    bool onApproach_ = false;  // the aircraft on its approach to the field
};

// T: taken, D: dropped, W: still waiting at the end of the run, R: refused
// before the gate.
std::string verdicts(const std::vector<Settled>& settled) {
    std::string text;
    for (const Settled& s : settled)
        text += s.verdict == Verdict::taken     ? 'T'
                : s.verdict == Verdict::dropped ? 'D'
                : s.verdict == Verdict::refused ? 'R'
                                                : 'W';
    return text;
}

TEST_F(ReportGate, EachReportIsTakenOrDroppedWithTheReportsAfterIt) {
    struct Case {
        const char* name;
        const char* type;
        std::vector<Report> reports;
        std::string expected;  // T taken, D dropped, W waiting, one letter a report
        double untilS = 60.0;
        bool onTheGround = true;  // the aircraft, as the motion has it
        bool takingOff = false;   // on its take-off roll, as the motion has it
        bool onApproach = false;  // on its approach to the field
    };
    const Case cases[] = {
        // A taxi at 15 kt, a report every 3 s (23 m): each taken once the
        // next shows the way goes on through it.
        {"a taxi", "B738", {{0, 0, 0, 15}, {3, 0, 23, 15}, {6, 0, 46, 15}, {9, 0, 69, 15}, {12, 0, 92, 15}}, "TTTTT"},
        // A taxi north-west at 8 kt, the feed quiet for half a minute, then
        // a report at rest 85 m back south-east 14 s after the first since:
        // no aircraft turns round and comes back so soon. It waits for the
        // next, 15 s later, which shows the stream where it was.
        {"a report at rest far back after a pause", "B744",
         {{0, 0, 0, 12}, {3.4, 19.2, -19.3, 8}, {38.2, 95.4, -57.1, 8}, {51.8, 42.1, 8.9, 0}, {66.6, 95.8, -56.4, 0},
          {79.6, 95.6, -57.3, 0}},
         "TTTDTT", 120.0},
        // A taxi east at 24 kt, then a minute of reports jumping hundreds of
        // metres about, two of them near each other (taken), and the stream
        // at rest where it stopped, back beside the way to the two jumps:
        // that way bounds nothing.
        {"at rest after a minute of jumps", "B738",
         {{0, 0, 0, 24.7}, {4.9, -3.7, 50.2, 24.9}, {8.3, -0.7, 106.1, 24.2}, {12.5, -3, 144.9, 23.8},
          {15.4, -1.1, 184.3, 23.7}, {19.4, 0.5, 238.9, 24.5}, {21.6, -3.1, 263.3, 24}, {24.5, -2.3, 309.1, 23.8},
          {28.7, -3.6, 358.5, 23.8}, {33.1, -0.9, 415.7, 23.8}, {36.8, -79.9, 362.1, 23.9},
          {41.2, -139.5, 545, 23.6}, {45.8, -143.1, 554.4, 20.4}, {49.6, 28.7, 812.2, 8.6},
          {52.2, -41.1, 437.9, 7.9}, {57.1, -73.3, 297.4, 8.1}, {60.8, -161.1, 782.2, 8.5}, {63.9, -5.2, 539.7, 7.9},
          {67.7, 327.5, 873.4, 5.8}, {69.8, 14.9, 689.4, 6.1}, {73.7, -90.5, 631.1, 5.6}, {78.1, 106.6, 475.1, 3},
          {81, 319.7, 744.4, 0}, {87, 182, 820.4, 0.6}, {93.6, 89.3, 613.3, 0}},
         "TTTTTTTTTDDTTDDDDDDDDDDDT", 150.0},
        // A taxi east at 15 kt slowing amid jumps 200-400 m about, then the
        // stream at rest 104 m on along its way, one more jump 100 m south of
        // where it passed, and the stream's next report at the same spot 14 s
        // later (a standing aircraft's reports come up to 16 s apart): the
        // report at rest waits for that one as long as it may, and is taken.
        {"amid jumps, at rest on the way, its next report 14 s later", "B738",
         {{0, 0, 0, 15}, {3, 0, 23, 15}, {6, 0, 46, 15}, {9, 200, -100, 12}, {12, -250, 300, 9},
          {15, 300, 250, 6}, {19, -200, -250, 3}, {25, 0, 150, 0}, {30, -100, 0, 0}, {39, 1, 150, 0},
          {53, 0, 151, 0}},
         "TTTDDDDTDTT", 120.0},
        // A taxi at 6 kt slowing to rest, then reports jumping about; one
        // 93 m beside its way, borne out by a later one at the same spot,
        // and the next one back where the taxi stopped: the two were one
        // more spot the reports jump to, waiting for that till they must.
        {"a spot amid jumps borne out, then the stream back", "PA28",
         {{0, 0, 0, 12}, {4, 0, 25, 10}, {8, 0, 45, 8}, {12, 0, 58, 6}, {16, 0, 66, 5}, {19, -33, 170, 3.5},
          {23, 225, 320, 2}, {27, -335, 180, 0.5}, {36, -93, 74, 0}, {42, -107, -56, 0}, {49, -102, 74, 0},
          {58, 0, 70, 0}, {70, 1, 70, 0}},
         "TTTTTDDDDDDTT", 120.0},
        // A standing aircraft, the feed quiet 86 s; the report after it
        // shows it standing 146 m off, the next 230 m from that one, and
        // the one back where it stood comes too late to tell: a report at
        // rest elsewhere that nothing bears out moves nothing.
        {"at rest far off after a pause, nothing bearing it out", "C56X",
         {{0, 0, 0, 0}, {5, 0, 1, 0}, {91, 117, -87, 0}, {104.4, 19, -295, 0}, {118.2, 0, 0, 0}, {124.6, 0, 1, 0}},
         "TTDDTT", 180.0},
        // A taxi west at 19 kt come to rest (its field stale at 19 kt); 13 s
        // later a report at rest 182 m on, off to the side of its way, and
        // the next back where it stood: a stray, the stream standing there
        // (the later report, a metre behind, is no stray behind the way).
        {"a stray on beside the way of a taxi come to rest, the next back where it stood", "A320",
         {{0, 0, 0, 18.9}, {2.4, -1.8, -22.2, 18.9}, {17.4, -1.4, -21.2, 18.9}, {30.1, -93, -180, 0},
          {36.7, -1.8, -19.9, 0}, {44.7, -0.3, -18.9, 0}},
         "TTTDTT", 90.0},
        // ... but a jump 68 m aside, a few metres behind along the way, is
        // no stream standing where the aircraft was: a take-off run's report
        // on along the runway before it is taken.
        {"a run's report on along the way, the next a jump a few metres behind it", "B744",
         {{0, 0, 0, 6}, {6.1, 0, 24.4, 18.3}, {10.3, 4.3, 77.9, 17.7}, {15, -0.5, 171.9, 50.5},
          {19.8, 67.5, 70.6, 50.1}, {23.1, 303.2, 604.4, 86.2}, {27.2, -23.3, 758.3, 85.5}},
         "TTTTDDT", 90.0},
        // Beside a standing aircraft a report 25 m off, within the scatter
        // a report may lie at, and the next back: the stream came back.
        {"a stray within the scatter beside a standing aircraft", "A320",
         {{0, 0, 0, 0}, {8, 0, 1, 0}, {16, 25, 0, 0}, {24, 1, 0, 0}, {32, 0, 1, 0}}, "TTDTT"},
        // The same 14 m off (the feed's 12-m grid), the next one back 7 m
        // off where it stood, the ones after going on beyond it the same
        // way, faster than the scatter: the first report of a slow push.
        {"a standing aircraft's report a step aside, the reports after it going on beyond it", "PA28",
         {{0, 0, 0, 0}, {9, 0, 1, 0}, {16, -14.3, -1.8, 0}, {25, -7, 3.5, 0}, {28.5, -11.5, 1, 0},
          {30.7, -13, -2.5, 3.9}, {35.2, -21.5, 2.5, 0}, {39, -23, 2, 3.2}, {42.3, -23.4, -0.8, 4.1}},
         "TTTTTTTTT", 90.0},
        // A taxi at 24 kt whose report at that pace reads a stale 0, the
        // next one at rest 37 m on (it slows over a taxi's way) before a
        // pause of 15 s: the stream stops there, no stray beside a stop.
        {"a taxi's stale 0, then at rest 37 m on", "C56X",
         {{0, 0, 0, 24}, {4, 0, 50, 24}, {8, 0, 100, 0}, {12, 0, 137, 0}, {27, 0, 137.6, 0.4}, {39, 1, 139, 0},
          {52, 0, 138, 0}},
         "TTTTTTT", 120.0},
        // The same taxi onto its stand, the feed falling quiet after the
        // report at rest 37 m on (the transponder switched off): nothing
        // after it tells, yet it lies within the way the taxi's pace gets it
        // as it slows, and it is where the aircraft stopped.
        {"a taxi's stale 0, then at rest 37 m on, the feed then quiet", "C56X",
         {{0, 0, 0, 24}, {4, 0, 50, 24}, {8, 0, 100, 0}, {12, 0, 137, 0}}, "TTTT"},
        // A helicopter hover-taxiing may stop on the spot: a report at rest
        // 37 m on is a stray's unless the reports after it, none elsewhere,
        // show the stream at rest there longer than a spot of a stream's
        // dwelling reports holds them (27 s here).
        {"a helicopter's stale 0 at a hover-taxi's pace, then at rest 37 m on", "EC35",
         {{0, 0, 0, 24}, {4, 0, 50, 24}, {8, 0, 100, 0}, {12, 0, 137, 0}, {27, 0, 137.6, 0.4}, {39, 1, 139, 0},
          {52, 0, 138, 0}},
         "TTTTTTT", 120.0},
        // A stream that stood 16 s and more where the aircraft stands: three
        // jumps that happen to lie together 66 m off for 18 s move nothing.
        {"a standing stream, then three jumps together 66 m off for 18 s", "A320",
         {{0, 0, 0, 0}, {8, 0, 1, 0}, {16, 1, 0, 0}, {24, 66, 0, 0}, {31, 66, -5, 0}, {42, 66, 10, 0}, {51, 2, 1, 0},
          {60, 0, 0, 0}},
         "TTTDDDTT", 120.0},
        // The same at rest 37 m on for 12 s only, then back where it
        // stopped: a spot the reports dwelt at.
        {"a helicopter's stale 0 at a hover-taxi's pace, then at rest 37 m on for 12 s only", "EC35",
         {{0, 0, 0, 24}, {4, 0, 50, 24}, {8, 0, 100, 0}, {12, 0, 137, 0}, {18, 0, 137.6, 0.4}, {24, 1, 139, 0},
          {30, 0, 100, 0}, {45, 0, 101, 0}},
         "TTTDDDTT", 120.0},
        // The same 28 m off, 15 s after the report before it; the record
        // back where it stands came 12 s later and was refused as a repeat
        // before the gate, and none comes after it before the stray falls
        // due: the refused one still shows the stream came back.
        {"a stray beside a standing aircraft, the record back refused as a repeat", "A320",
         {{0, 0, 0, 0}, {15, 0, -28, 0}, {27, 1, 0, 0, 0, true}, {80, 0, 1, 0}}, "TDRT", 120.0},
        // A taxi at 12 kt coming to rest, a stray 66 m beside its way 14 s
        // after its last moving report, the next back where it stopped
        // (its noise a little behind that report): the stray came back.
        {"a stray beside a taxi that comes to rest", "A320",
         {{0, 0, 0, 12}, {4.7, 0, 29, 12}, {9.4, 0, 58, 12}, {23.7, 66, 74, 0.6}, {29.3, 0, 57.8, 0}, {41, 0, 58, 0.6},
          {47, 1, 58, 0.7}},
         "TTTDTTT", 90.0},
        // One 150 m off a taxiing aircraft, no aircraft gets there in 3 s.
        {"a stray far off a taxi", "B738", {{0, 0, 0, 15}, {3, 0, 23, 15}, {6, 150, 46, 15}, {9, 0, 69, 15}, {12, 0, 92, 15}},
         "TTDTT"},
        // A taxi east at 15 kt, a report 62 m on along its way 3 s after the
        // last (40 kt), the next 6 s later 69 m on, where the taxi gets: the
        // first lies on the way to the second, but farther on than the taxi
        // gets in its time: a stray ahead.
        {"a stray ahead along a taxi's way", "B738",
         {{0, 0, -46, 15}, {3, 0, -23, 15}, {6, 0, 0, 15}, {9, 0, 62, 15}, {15, 0, 69, 15}, {18, 0, 92, 15},
          {21, 0, 115, 15}},
         "TTTDTTT"},
        // A stretch of reports each 80-300 m off every way: none taken, the
        // stream after them is.
        {"a stretch of jumping reports by a standing aircraft", "B738",
         {{0, 0, 0, 0}, {10, 0, 1, 0}, {13, 120, -80, 0}, {16, -200, 90, 0}, {19, 60, 250, 0}, {22, -90, -150, 0},
          {30, 1, 0, 0}, {40, 0, 1, 0}},
         "TTDDDDTT"},
        // A report 60 m on from a taxi that only reports off every way come
        // after: among jumps, beyond the scatter, it is one of them.
        {"a report within reach amid jumps", "B738",
         {{0, 0, 0, 15}, {3, 0, 23, 15}, {6, 0, 70, 15}, {9, 250, 300, 15}, {12, -260, -200, 15}, {15, 300, -300, 15}},
         "TTDDDD", 40.0},
        // Spots 80-200 m apart that the reports dwell at, no speed fields:
        // however many agree at one spot, they come back.
        {"reports dwelling at spots", "B738",
         {{0, 0, 0, 0}, {3, 0, 2, 0}, {6, 120, 40, 0}, {8, 121, 41, 0}, {10, 119, 40, 0}, {13, -60, 150, 0}, {15, -61, 151, 0},
          {18, 1, 0, 0}, {21, 0, 1, 0}},
         "TTDDDDDTT"},
        // A standing aircraft's reports dwelling 8 s at a spot 40-50 m off,
        // each a few metres from the last, the first three happening to
        // step on away from where it stands: steps within a report's noise
        // show no run, and the stream back where it stands shows the spot
        // moved nothing.
        {"reports dwelling at a spot, their scatter stepping on away from the aircraft", "B738",
         {{0, 0, 0, 0}, {8, 1, 0, 0}, {16, 0, 1, 0}, {32, -40, 0, 0}, {34, -44, 0, 0}, {36, -50, 0, 0},
          {38, -47, 1, 0}, {40, -44, -1, 0}, {46, 0, 0, 0}, {54, 1, 0, 0}},
         "TTTDDDDDTT", 80.0},
        // Spots that happen to lie along a line, visited in its order at a
        // growing pace (one 200 m off, the next two on along the line), the
        // reports then resting at the last: no run stops dead from 90 kt, so
        // the spots were no run that moves the aircraft.
        {"reports dwelling at spots along a line, resting at the last", "B744",
         {{0, 0, 0, 0}, {5, 1, 0, 0}, {10, 0, 1, 0}, {16, 1, 1, 0}, {35.2, -171, 105, 0}, {37.1, -171, 104, 0},
          {40.2, -172, 106, 0}, {44.1, -240, 144, 0}, {47.5, -346, 263, 0}, {49.6, -347, 263, 0},
          {53.3, -346, 262, 0}, {56.4, -458, 209, 0}, {58.5, -458, 208, 0}},
         "TTTTDDDDDDWWW"},
        // Reports dwelling at a spot 300 m off for 20 s and more, the ones
        // between them at another spot refused before the gate as repeats:
        // the stream was elsewhere meanwhile, and the spot's reports are no
        // run that outvotes where it stands.
        {"reports dwelling at a spot, the repeats at another between them refused", "B738",
         {{0, 0, 0, 0}, {4, -57, 0, 0}, {8, -292, -86, 0}, {10, -291, -86, 0}, {14, -292, -85, 0},
          {17.6, -57, 1, 0, 0, true}, {21.3, -58, 0, 0, 0, true}, {24.4, -292, -86, 0}, {26, -293, -85, 0},
          {30, -292, -86, 0}},
         "TDDDDRRDDD", 90.0},
        // Spots that happen to lie along a line, visited in its order (one
        // spot, back where it stands, then the next two on): the repeats
        // back where it stands, refused before the gate, show no run.
        {"reports dwelling at spots along a line, the repeats between them refused", "B738",
         {{0, 0, 0, 0}, {3, 0, 1, 0}, {6, -193, -119, 0}, {8, -192, -120, 0}, {10, -194, -118, 0},
          {13, 1, 0, 0, 0, true}, {14.6, 0, 1, 0, 0, true}, {17, -338, -217, 0}, {19.6, -399, -254, 0},
          {23, 0, 0, 0}, {26, 1, 1, 0}},
         "TTDDDRRDDTT", 90.0},
        // A stream standing 16 s, then reports jumping to spots along a line
        // in its order, one each: 150 m off, 90 m on in 3 s (58 kt), 12 m on
        // in 3 s, then nothing for 10 s and the stream back where it stands.
        // No run brakes from 58 kt to 8 kt in 3 s: the spots were no run,
        // though nothing came after them in time to show it stop.
        {"reports jumping to spots along a line, slowing as no run slows", "B738",
         {{0, 0, 0, 0}, {8, 1, 0, 0}, {16, 0, 1, 0}, {24, -150, 0, 0}, {27, -240, 0, 0}, {30, -252, 0, 0},
          {40, 0, 0, 0}, {48, 1, 0, 0}},
         "TTTDDDTT", 80.0},
        // The same jumps 390-400 m apart: 1180 m in 10 s (230 kt), faster
        // than any aircraft takes off.
        {"reports jumping to spots along a line faster than any take-off", "B738",
         {{0, 0, 0, 0}, {8, 1, 0, 0}, {16, 0, 1, 0}, {20, -400, 0, 0}, {23, -790, 0, 0}, {26, -1180, 0, 0},
          {36, 0, 0, 0}, {44, 1, 0, 0}},
         "TTTDDDTT", 80.0},
        // The same at a run's pace (150 m off, then 90 m on every 3 s), the
        // repeats back where it stands between them refused before the
        // gate: the stream stood there meanwhile, and the spots were no run.
        {"reports jumping to spots along a line at a run's pace, the repeats between them refused", "B738",
         {{0, 0, 0, 0}, {8, 1, 0, 0}, {16, 0, 1, 0}, {24, -150, 0, 0}, {25.5, 1, 0, 0, 0, true}, {27, -240, 0, 0},
          {28.5, 0, 1, 0, 0, true}, {30, -330, 0, 0}, {40, 0, 0, 0}, {48, 1, 0, 0}},
         "TTTDRDRDTT", 80.0},
        // Spots along a line (200 m off, then two on along it at a growing
        // pace), the record a second after the first report at the last
        // spot, resting there, refused before the gate as too soon after it, and the next heard there only 6 s later: the
        // refused one shows the run stopped dead, so the spots were no run;
        // the stream then comes back where it stands.
        {"reports dwelling at spots along a line, the record resting at the last refused as too soon", "B744",
         {{0, 0, 0, 0}, {5, 1, 0, 0}, {10, 0, 1, 0}, {16, 1, 1, 0}, {35.2, -171, 105, 0}, {37.1, -171, 104, 0},
          {40.2, -172, 106, 0}, {44.1, -240, 144, 0}, {47.5, -346, 263, 0}, {48.5, -347, 263, 0, 0, true},
          {53.3, -346, 262, 0}, {62, 0, 1, 0}, {72, 1, 0, 0}},
         "TTTTDDDDDRDTT", 120.0},
        // A standing aircraft whose reports dwell at a spot 45 m off for 21 s,
        // a record a second after one of them lying 20 m off where it stands
        // (refused before the gate, too soon after the last), within the
        // scatter of both: it shows the stream where the aircraft can be
        // meanwhile, and the spot's reports after it (four in 13 s) are too
        // few, too briefly, to show the stream elsewhere; it comes back.
        {"reports dwelling at a spot by a standing aircraft, a record where it can be refused between them", "A320",
         {{0, 0, 0, 0}, {8, 0, 1, 0}, {16, 1, 0, 0}, {20, 45, 0, 0}, {24, 46, 1, 0}, {25, 20, 0, 0, 0, true},
          {28, 45, 1, 0}, {32, 46, 0, 0}, {36, 45, 0, 0}, {41, 46, 1, 0}, {48, 1, 0, 0}, {56, 0, 1, 0}},
         "TTTDDRDDDDTT", 90.0},
        // The stream's last report, nothing after it: taken by its time.
        {"the stream's last report", "B738", {{0, 0, 0, 10}, {3, 0, 15, 10}, {6, 0, 30, 8}}, "TTT"},
        // After a pause of a minute a line-up 200 m on, its speed field a
        // stale 0, and a roll going on from it: a move the feed did not show.
        {"a line-up in a pause of the feed", "B738",
         {{0, 0, 0, 0}, {10, 0, 1, 0}, {75, -160, 120, 0}, {78, -160, 160, 30}, {81, -160, 230, 50}}, "TTTTT", 120.0},
        // Backtracking the runway east at 15 kt, the feed quiet for a minute
        // while it turns round at the runway's end; the reports after the
        // pause come back west, 42 m short of the last one taken and going
        // on from there: the way it came bounds no report after a pause (it
        // had the time to turn round), and the stream is taken as it comes.
        {"a runway backtrack turned round in a pause of the feed", "B738",
         {{0, 0, 0, 15}, {4, 0, 31, 15}, {8, 0, 62, 15}, {68, 0, 20, 15}, {71, 0, -3, 15}, {74, 0, -26, 15},
          {77, 0, -49, 15}},
         "TTTTTTT", 120.0},
        // After a pause of a minute and a half the first report lies 150 m
        // off where the reports after it stand: both within reach of the
        // report taken before the pause, the first is the stray.
        {"a stray first after a pause", "B738",
         {{0, 0, 0, 15}, {90, 150, 600, 0}, {100, 0, 600, 0}, {104, 1, 600, 0}, {110, 0, 601, 0}}, "TDTTT", 150.0},
        // After 72 s quiet the first report lies 300 m aside, the ones after
        // it taxi on along the taxiway 400-500 m from it: seen from the
        // stray they lie the same way, but they go on slowly, no run from it.
        {"a stray far aside after a pause, the taxi going on slowly", "B744",
         {{0, 0, 0, 0}, {72, 175, -247, 0}, {75.3, 0, -630, 0}, {79.1, 1, -665, 18}, {82.1, 0, -684, 18},
          {86.9, 0, -740, 0}, {91.2, 1, -774, 18}},
         "TDDTTTT", 150.0},
        // A take-off roll whose speed fields lag its positions: out of reach
        // of the fields, a run along a line at a steady pace from where it
        // stood; taken with the speed the run shows.
        {"a take-off roll whose fields lag", "B738",
         {{0, 0, 0, 0}, {8, 0, 1, 0}, {11, 0, 80, 10}, {14, 0, 200, 15}, {17, 0, 360, 20}, {20, 0, 560, 25}}, "TTTTTT"},
        // The last report taken was a stray after all (taken for want of
        // any after it): 40 s of reports going on from each other 300 m off
        // outvote it.
        {"reports going on elsewhere for 40 s", "B738",
         {{0, 0, 0, 0}, {5, 300, 300, 8}, {10, 300, 320, 8}, {15, 300, 340, 8}, {20, 300, 360, 8}, {25, 300, 380, 8},
          {30, 300, 400, 8}, {35, 300, 420, 8}, {40, 300, 440, 8}},
         "TDDDDTTTT"},
        // The same, a repeat back where it stood refused before the gate 2 s
        // after the reports there have gone on 20 s: the stream was heard
        // there still, and only the reports going on from each other for 20
        // s after it outvote the report taken.
        {"reports going on elsewhere, a repeat refused back where it stood", "B738",
         {{0, 0, 0, 0}, {5, 300, 300, 8}, {10, 300, 320, 8}, {15, 300, 340, 8}, {20, 300, 360, 8}, {25, 300, 380, 8},
          {27, 1, 0, 0, 0, true}, {30, 300, 400, 8}, {35, 300, 420, 8}, {40, 300, 440, 8}, {45, 300, 460, 8},
          {50, 300, 480, 8}, {55, 300, 500, 8}},
         "TDDDDDRDDDDTT", 90.0},
        // Reports going on from each other 680 m off, outvoting the report
        // taken as the fifth comes, and the next report 160 m beside them,
        // the feed quiet after it: from the stray to
        // them the positions show 53 kt, no move; at their 8 kt, or a taxi's
        // pace at most, no aircraft gets there in 5 s.
        {"reports going on elsewhere for 20 s, then one far beside them, nothing after", "B738",
         {{0, 0, 0, 0}, {5, 0, 600, 8}, {10, 0, 620, 8}, {15, 0, 640, 8}, {20, 0, 660, 8}, {25, 0, 680, 8},
          {30, 160, 690, 8}},
         "TDDDDTD", 90.0},
        // A report 40 m back along the way of a taxi at 15 kt.
        {"a report back against the way", "B738",
         {{0, 0, 0, 15}, {3, 0, 23, 15}, {6, 0, 46, 15}, {9, 0, 69, 15}, {12, 0, 29, 15}, {15, 0, 115, 15}, {18, 0, 138, 15}},
         "TTTTDTT"},
        // One 15 m back along the way of a taxi at 25 kt (a stale 0), the
        // next on ahead: within the scatter of the last, yet no taxi goes back.
        {"a report just back against the way", "B738",
         {{0, 0, 0, 25}, {4, 0, 52, 25}, {8, 0, 103, 25}, {12, 0, 88, 0}, {14, 0, 130, 25}, {17, 0, 168, 25}},
         "TTTDTT"},
        // A taxi at 24 kt, one report 8 m back (within a report's wander),
        // the next 86 m on 2.4 s later: no taxi gets from the one to the
        // other, while from the report before it the way goes on.
        {"a report a little back, the next far on", "B738",
         {{0, 0, 0, 24}, {4, 0, 49, 24}, {8, 0, 98, 24}, {11.8, 0, 90, 24}, {14.2, 0, 176, 24}, {18, 0, 225, 24}},
         "TTTDTT"},
        // The last metres onto a stand at a crawl, each record refused as a
        // repeat (too little progress for its speed), then the feed quiet:
        // the last one, 15 m on from the last report taken, is the feed's
        // last word on where the stream stands, judged by its time.
        {"the last metres refused as repeats before a pause", "B738",
         {{0, 0, 0, 6}, {3, 0, 9, 6}, {6, 0, 18, 6}, {9, 0, 27, 5, 0, true}, {12, 0, 33, 0, 0, true}}, "TTTRT"},
        // By an aircraft standing for half a minute, jumping reports, two of
        // them 45 m apart, the second going on from the first: the report
        // after them back where it stands shows they were no move.
        {"two jumps near each other by a standing aircraft", "B738",
         {{0, 0, 0, 0}, {8, 1, 0, 0}, {20, -180, 160, 0}, {30, -160, -360, 1}, {40, 30, 95, 6}, {44, 65, 80, 8},
          {46, 280, -270, 5}, {49, 2, 1, 0}, {55, 1, 0, 0}},
         "TTDDDDDTT", 110.0},
        // The same, three jumps near each other going on from each other at
        // 6-8 kt for 8 s, and 2 s later the stream back where it stands:
        // away from a standing aircraft the first of them waits till it is
        // due, and the report back shows all three were jumps.
        {"three jumps going on from each other for 8 s by a standing aircraft", "B738",
         {{0, 0, 0, 0}, {8, 1, 0, 0}, {20, -180, 160, 0}, {30, -160, -360, 1}, {40, 30, 95, 6}, {44, 65, 80, 8},
          {48, 90, 80, 8}, {49.8, 2, 1, 0}, {55, 1, 0, 0}},
         "TTDDDDDTT", 110.0},
        // A standing aircraft moving off east, the feed jumping about as it
        // does; one jump, carrying the stream's 15 kt, lies 41 m from where
        // it stood, within the reach of its move, and the stream is next
        // heard 126 m from that jump, taxiing on east at 15 kt: no report
        // after the jump goes on from it, so it moved nothing, and the
        // stream is taken.
        {"a standing aircraft moving off amid jumps, one within its reach", "B738",
         {{0, 0, 0, 0}, {10, 0, 1, 0}, {14, -260, 330, 3}, {18, 240, -280, 6}, {22, -190, -300, 9},
          {26, 300, 200, 12}, {31, 40, 10, 15}, {35, 0, 130, 15}, {38.5, 0, 157, 15}, {42, 0, 184, 15},
          {45.5, 0, 211, 15}},
         "TTDDDDDTTTT", 120.0},
        // One report flagged airborne between reports on the ground, at the
        // field's height: a flipped flag, taken as on the ground.
        {"a flipped flag", "B738", {{0, 0, 0, 12}, {3, 0, 18, 12, 20}, {6, 0, 36, 12}, {9, 0, 54, 12}}, "TTTT"},
        // A helicopter hovering 30 ft up, one report 220 m off in the air:
        // slower than it flies off, its strays are a ground aircraft's.
        {"a stray of a hovering helicopter", "EC35",
         {{0, 0, 0, 0, 30}, {6, 0, 1, 0, 30}, {12, 200, -100, 0, 30}, {18, 0, 2, 0, 20}, {24, 0, 1, 0, 10}}, "TTDTT",
         60.0, false},
        // Coming down onto the runway at 66 kt, the first report on the
        // ground lies 85 m beside it, the ones after on it: within reach of
        // the air's speed, but a roll goes straight, and its detour is more
        // than a corner's: a stray.
        {"a stray beside a landing roll", "B738",
         {{0, 0, -400, 66, 50}, {6, 0, -200, 66, 20}, {12, -85, 0, 59}, {16, 0, 130, 54}, {20, 0, 240, 54},
          {25, 0, 360, 43}},
         "TTDTTT", 60.0, false},
        // Touching down at 110 kt, the first report on the ground 40 m
        // beside the runway: over so long a way the detour is small, yet no
        // roll goes that far beside its way.
        {"a stray beside a long landing roll", "B738",
         {{0, 0, -300, 110, 50}, {6, -40, 30, 90}, {9, 0, 150, 85}, {12, 0, 270, 80}, {15, 0, 385, 75}}, "TDTTT",
         60.0, false},
        // The same, 85 m beside it, the report after it with a stale 0: its
        // position shows the roll.
        {"a stray beside a landing roll, the next field a stale 0", "C172",
         {{0, 0, -170, 66, 50}, {6, -87, 85, 59}, {8.3, 7, 98, 0}, {12.3, 4, 194, 48}, {16.6, 7, 301, 48}}, "TDTTT",
         60.0, false},
        // A take-off roll speeding up from 20 kt, one report at 42 kt lying
        // 70 m beside the runway: within reach of its pace, and the way from
        // the last report (at 35 kt, still short of a roll) to the next one
        // on the runway detours no more than a taxi's corner, yet at a
        // roll's speed no aircraft goes sideways 70 m in 3 s.
        {"a stray beside a take-off roll speeding up", "B738",
         {{0, 0, 0, 20}, {3, 0, 37, 27.5}, {6, 0, 85, 35}, {9, 70, 145, 42.5}, {12, 0, 216, 50}, {15, 0, 300, 57.5}},
         "TTTDTT"},
        // Held 435 m north of the runway, the feed quiet 100 s; the stream
        // resumes on its take-off run: the way from the hold to the run turns
        // a corner (a line-up), and its first report is no stray.
        {"a take-off run resumed after a pause, round the corner of a line-up", "B744",
         {{0, 0, 0, 0}, {10, 0, 1, 0}, {110, -435, 130, 28}, {114, -435, 212, 45}, {117, -435, 276, 56},
          {120, -435, 368, 70}, {124, -435, 546, 70}},
         "TTTTTTT", 160.0},
        // Standing at the holding point, the feed quiet 70 s; the first
        // report after it lies 120 m on round a sharp corner (the line-up),
        // the ones after it roll on from it along the runway, their speed
        // fields 0 until the roll is fast: a corner, no stray; and each on
        // the way to the first fast one is the roll starting.
        {"a line-up in a pause round a sharp corner, the roll's fields lagging", "A320",
         {{0, 0, 0, 0}, {10, 0, 1, 0}, {80, -70, 100, 0}, {90.5, -140, -10, 0}, {94.7, -217, -131, 0},
          {96.9, -266, -208, 0}, {100, -336, -318, 45}, {103, -430, -466, 60}},
         "TTTTTTTT", 160.0},
        // The same first report after a pause 195 m aside, a stream taking
        // off from where the aircraft stood: seen from the stray the roll
        // lies the same way, but it goes on across the way from it.
        {"a stray after a pause, a roll going on across the way from it", "A320",
         {{0, 0, 0, 0}, {10, 0, 1, 0}, {100, -195, 20, 0}, {109.4, 0, 40, 20}, {115.4, 0, 130, 35},
          {119.4, 0, 230, 45}},
         "TTDTTT", 160.0},
        // Standing at the holding point 90 m south of the runway, the feed
        // quiet 40 s; the first report after it, its field 0, stands 60 m
        // south of the runway's centre 340 m on, 3 s before the take-off
        // roll's first report on the runway at 60 kt. Out of reach of where
        // the aircraft stood, it lies near the straight way to the roll; but
        // across a pause the way was not heard (a line-up turns a corner onto
        // the runway), and lying near it shows nothing: a stray.
        {"after a pause, a report out of reach near the straight way to the roll", "B738",
         {{0, -90, 0, 0}, {10, -90, 1, 0}, {50, -60, 340, 0}, {53, 0, 360, 60}, {56, 0, 460, 68},
          {59, 0, 570, 75}},
         "TTDTTT", 120.0},
        // Taxiing south to its holding point 56 m north of the runway and
        // standing there, the feed quiet 70 s, then four jumps 100-450 m
        // about and the take-off roll's reports along the runway west, 38
        // kt to 86 kt, each on along the one before's track: they bear each
        // other out, however the way to the holding point went (across the
        // pause the aircraft lined up, turning onto the runway).
        {"after a pause and jumps, a take-off roll across the way the aircraft came", "C56X",
         {{0, 105.4, -8.3, 11.1, 0, false, 180}, {4.7, 78.6, -1.5, 0, 0, false, 180},
          {7.5, 63.5, -3.0, 8.1, 0, false, 180}, {10.3, 50.8, -7.8, 0, 0, false, 180},
          {13.1, 37.4, -7.6, 0, 0, false, 180}, {16.9, 17.5, -0.4, 9.3, 0, false, 180},
          {21.6, 0, 0, 9.5, 0, false, 180}, {25.5, 2.7, -7.7, 1.6, 0, true}, {31.4, -3.0, -5.9, 0, 0, true}, {44.6, 0.9, 0.3, 0, 0, true},
          {115.3, 133.6, 9.6, 0, 0, false, 270}, {118.0, 0.3, -104.2, 13.9, 0, false, 270},
          {122.6, 67.8, -433.1, 0, 0, false, 270}, {125.7, -152.1, -8.2, 37.9, 0, false, 270},
          {127.9, -59.3, -235.4, 37.8, 0, false, 270}, {131.5, -60.7, -330.0, 61.8, 0, false, 270},
          {136.0, -56.4, -492.5, 76.3, 0, false, 270}, {139.8, -55.4, -658.1, 85.0, 0, false, 270},
          {148.9, -53.3, -1110.9, 86.4, 0, false, 270}},
         "TTTTTTTRRRDDDDTTTTT", 200.0},
        // A taxi at 20 kt whose speed fields go a stale 0 for 12 s: a report
        // on the way to the next with a field shows the taxi going on.
        {"a taxi whose fields go a stale 0", "B738",
         {{0, 0, 0, 20}, {4, 0, 41, 20}, {8, 0, 82, 20}, {12, 0, 123, 0}, {16, 0, 164, 0}, {20, 0, 205, 0},
          {24, 0, 246, 20}},
         "TTTTTTT"},
        // On its take-off roll at 96 kt, the feed quiet 18 s, then a report
        // 1186 m on along the runway, its field a stale 96 kt (126 kt over
        // the way): speeding up, the roll gets there; the lift-off follows.
        {"a take-off roll speeding up through a quiet 18 s", "B744",
         {{0, -600, 1500, 90}, {4.9, -600, 1747, 95.8}, {23.2, -600, 2933, 95.8}, {28.2, -600, 3339, 162, 100},
          {34.2, -600, 3853, 170, 400}},
         "TTTTT", 80.0, true, true},
        // A take-off roll at 130 kt, one report 100 m beside the runway, the
        // next (6 s later) on it: over the long way to that one the detour
        // is small, yet no roll turns off its way so fast: a stray.
        {"a stray beside a take-off roll", "B738",
         {{0, 0, 0, 110}, {3, 0, 190, 120}, {6, 0, 390, 130}, {9, 100, 590, 130}, {15, 0, 990, 140},
          {18, 0, 1200, 145}},
         "TTTDTT"},
        // A take-off roll gathering speed from 25 kt, every report of it for
        // 20 s a jump of the feed 130-290 m beside the runway, then the
        // rejected roll's reports on it: a report 139 m beside it at 65 kt
        // lies within reach of that pace, and an exit's pace sideways would
        // get it there, but a run gathering speed keeps to its runway.
        {"jumps beside a take-off roll gathering speed", "A320",
         {{0, 0, 0, 12}, {4.4, 0, 42, 25}, {10.6, 207, -124, 33}, {14.8, 150, 352, 33}, {17, -139, 432, 65},
          {19.3, 291, 450, 72}, {23.9, -126, 557, 88}, {36.6, 0, 1073, 41}, {40.6, 0, 1135, 20},
          {44.8, 0, 1169, 15}, {47.3, 0, 1189, 15}, {49.3, 0, 1205, 15}, {52.4, 0, 1228, 15}},
         "TTDDDDDTTTTTT", 100.0},
        // The same 65 m beside it: the straight line from the report
        // before to it passes 30 m beside that one, on the runway; the
        // report on the roll's way outweighs the stray beside it.
        {"a stray 65 m beside a take-off roll", "B738",
         {{0, 0, 0, 110}, {3, 0, 190, 120}, {6, 0, 390, 130}, {9, 65, 590, 130}, {15, 0, 990, 140},
          {18, 0, 1200, 145}},
         "TTTDTT"},
        // Jumps on a take-off roll: 44 m beside it, then 58 m beside it the
        // other way, then on the runway but 300 m short of where the roll
        // is (the lift-off report 640 m on 4 s later). The first lies off
        // the runway too, and the second, farther off, bears it out no more
        // than the roll's way does.
        {"jumps either side of a take-off roll", "A320",
         {{0, 5, 0, 45}, {3, 3, 91, 59}, {8, 5, 314, 97}, {12.5, 49, 596, 113}, {16.3, -58, 551, 112},
          {20.8, -12, 728, 138}, {24.5, -1, 1370, 148, 50}},
         "TTTDDDT"},
        // Standing, a report 21 m aside showing it standing, the next one
        // taxiing off the other way: the aircraft did not step aside first.
        {"a standing aircraft's report a step aside, the stream then going the other way", "PA28",
         {{0, 0, 0, 0}, {11.8, 15.3, 15.3, 0}, {24.8, 0.8, -53.3, 19}, {27.1, -0.2, -90.7, 23}, {30, 0, -126.7, 28},
          {32.2, 0.8, -162.7, 28}},
         "TDTTTT"},
        // Standing, a report at rest 48 m north 15 s after the last, then the
        // aircraft's first report moving, 45 m north 10 s later at 12 kt:
        // starting from rest it needed those 10 s to get there, and at the
        // first one's time it still stood. A standing aircraft has strays
        // around it, and one that happens to lie along the way it then goes
        // moves nothing.
        {"a standing aircraft's stray along the way it then moves off", "B738",
         {{0, 0, 0, 0}, {10, 1, 0, 0}, {25, 48, 0, 0}, {35, 45, 1, 12}, {38, 65, 1, 14}, {41, 88, 1, 16}},
         "TTDTTT", 90.0},
        // Slowing to a stop along the runway, the feed quiet 91 s, then one
        // report standing 130 m aside, a jump, and the stream back where the
        // aircraft was: the first after the pause was a jump too.
        {"a report after a pause aside, a jump, then the stream back", "B738",
         {{0, 0, 0, 12}, {3.8, 0, 28, 10}, {7.7, 0, 57, 7.5}, {98.5, 94, 148, 0}, {111.6, 74, -187, 0},
          {126.2, 1, 84, 0}, {138.6, 1, 85, 0}},
         "TTTDDTT", 200.0},
        // The same report after the pause 170 m on ahead along the way,
        // jumps after it: the stream resumed there.
        {"a report after a pause standing ahead on the way, jumps after it", "PA28",
         {{0, 0, 0, 14}, {3, 0, 22, 14}, {6, 0, 44, 14}, {81, -3, 214, 0}, {95.6, 337, 214, 0}, {118, -94, 100, 0},
          {131.7, 148, 114, 0}, {155.7, 3, 210, 0}, {169.7, 0, 217, 0}},
         "TTTTDDDTT", 220.0},
        // The same report 32 m beside the way, the next one standing on it
        // farther on: that one is where the stream resumed.
        {"a report after a pause beside the way, the next one on it", "B738",
         {{0, 0, 0, 20.5}, {2.4, 0, -14.9, 21}, {4.9, 0, -44.5, 21.9}, {8.7, 0, -89, 19.5}, {11.2, 0, -118.7, 0},
          {15.7, 0, -163.2, 20.4}, {102.1, 32.5, -366.2, 0}, {111.7, 0, -400.5, 0}},
         "TTTTTTDT", 200.0},
        // Parked, the feed quiet 55 s, then two reports 260 m and 370 m away
        // that go on from nothing, and the stream back on the stand.
        {"two jumps after a pause, then the stream back where it stood", "A320",
         {{0, 0, 0, 3.7}, {3, 2, 0, 3.7}, {58, -257, 142, 4.5}, {65, -116, 366, 0}, {76, 3, 2, 0}, {85, 3, 2, 1}},
         "TTDDTT", 140.0},
        // Taxiing north at 8 kt, then jumps for 45 s, one of them standing
        // 28 m back against the way: one more jump, not a turn round.
        {"amid jumps, a report back against the way within the scatter", "A320",
         {{0, 0, 0, 8}, {4.4, 23.2, 0.2, 8}, {6.5, 367, 143.1, 6.5}, {10.9, 120.3, 170.1, 4.8}, {14.8, 248, -81.5, 3.8},
          {18.1, 276.6, -69.5, 0}, {23.8, -141.3, 152.2, 0}, {37, 3.3, 19.6, 0}, {42.6, 105.6, 306.2, 0},
          {51.1, 123.2, 0.4, 0}, {64.4, 46.7, -11.9, 0}, {73.7, 45.2, -15.2, 0}, {88.6, 50.3, -12.3, 0}},
         "TTDDDDDDDDTTT", 160.0},
        // Taxiing north at 12 kt, then jumps, the last of them refused before
        // the gate as a repeat (it shows no speed): nothing came after the
        // one 133 m off (within reach) that goes on from it.
        {"amid jumps, the next record refused as a repeat", "C172",
         {{0, 0, 0, 12}, {3.6, 18.5, 0, 12}, {7.5, 37.6, 0, 12}, {13.1, 110.6, 115.8, 0}, {24.4, 160.8, 49.7, 1.2},
          {38.2, -53, -67.5, 0, 0, true}, {50.8, 36.4, 1.5, 0}, {65.6, 35, 0.9, 0}},
         "TTTDDRTT", 120.0},
        // A taxi slowing to rest, the records after it refused as repeats
        // where it stopped, then one report standing 50 m aside and nothing
        // after it: seconds before, the stream stood elsewhere, and by its
        // last moment nothing bore it out.
        {"a lone report aside just after repeats refused where a taxi stopped", "B738",
         {{0, 0, 0, 12}, {4, 0, 25, 10}, {8, 0, 45, 7}, {12, 0, 57, 4}, {16, 0, 60, 0, 0, true},
          {20, 0, 61, 0, 0, true}, {24, 50, 61, 0}},
         "TTTTRRD", 80.0},
        // An aircraft coming to rest at 3 kt, repeats refused where it
        // stopped, then a report 160 m off and one farther on (both within
        // reach, neither going on from the other), and the stream back where
        // it stopped: the stream never left, and the jumps moved nothing.
        {"jumps just after repeats refused where the aircraft came to rest, then the stream back", "B738",
         {{0, 0, 0, 20}, {4, 0, 41, 18}, {8, 0, 75, 12}, {12, 0, 95, 3}, {16, 0, 97, 0, 0, true},
          {20, 0, 97, 0, 0, true}, {28, 160, 97, 0}, {34, 220, 147, 0}, {44, 0, 97, 0}, {56, 1, 97, 0},
          {70, 0, 96, 0}},
         "TTTTRRDDTTT", 120.0},
        // Standing at a holding point, then off east: the feed repeats the
        // position it stood at (refused before the gate as a repeat) 2.5 s
        // before the first report of the move, 60 m on at 15 kt, farther
        // than 15 kt gets from the repeat; the reports after it go on from
        // it at the taxi's pace: the repeat was stale, and the move is taken
        // as the next report shows it, not dropped as a stray.
        {"a stale repeat refused where it stood, then the move well on", "B738",
         {{0, 0, 0, 0}, {10, 0, 1, 0}, {20, 0, 0, 0, 0, true}, {22.5, 0, 60, 15}, {25.5, 0, 85, 16},
          {28.5, 0, 111, 17}, {31.5, 0, 138, 18}},
         "TTRTTTT", 90.0},
        // A helicopter hover-taxiing east at 19 kt, a report standing 60 m
        // aside 6 s later, off its way, and the next one 12 s after that on
        // along its way: it waits for that one, which shows the stream went
        // on, not aside.
        {"a report standing aside a hover-taxi's way, the next on the way", "EC35",
         {{0, 0, 0, 19}, {3, 0, 29, 19}, {6, 0, 58, 19}, {9, 0, 88, 19}, {15, 60, 88, 0}, {27, 0, 264, 19},
          {30, 0, 293, 19}},
         "TTTTDTT"},
        // An aircraft standing for a minute, its fields 2.4-2.9 kt but its
        // positions within a few metres, repeats refused where it stands,
        // then a report at rest 90 m off 45 s after the last taken and one
        // 20 m on from it: a field's noise moves nothing; at the pace its
        // positions show it gets nowhere near them, and the stream back where
        // it stands is taken.
        {"a jump off an aircraft at rest whose fields show a knot or two", "B738",
         {{0, 0, 0, 2.6}, {15, 1, 0, 2.4}, {30, 0, 2, 2.9}, {45, 2, 1, 2.7}, {60, 1, 1, 2.9},
          {75, 1, 0, 0, 0, true}, {90, 0, 1, 0, 0, true}, {105, 90, 1, 0}, {108, 110, 1, 0}, {120, 1, 0, 2.6},
          {135, 0, 1, 2.4}},
         "TTTTTRRDDTT", 160.0},
        // Standing, the feed quiet 58 s, then a report 7 m off (within its
        // wander), a jump 90 m off and one 40 m from it, going on from it,
        // and the stream back where it stood: the stream resumed where it
        // stood, and the two near each other were the strays.
        {"the first report after a pause where it stood, two jumps near each other after it", "B738",
         {{0, 0, 0, 0}, {10, 1, 0, 0}, {68, 1, 7, 0}, {74, -90, 0, 1.6}, {86, -90, 40, 0}, {100, 1, 0, 0},
          {115, 0, 1, 0}},
         "TTTDDTT", 160.0},
        // A taxi east at 18 kt, the feed quiet 90 s, then a report at rest
        // 358 m straight on along its way, one 120 m back and aside from it,
        // and nothing after: by its last moment none tells, and the one
        // ahead is where the taxi went on.
        {"a report after a pause standing straight ahead, a jump back aside, nothing after", "B738",
         {{0, 0, 0, 18}, {4, 0, 37, 18}, {8, 0, 74, 18}, {98, 0, 432, 0}, {104, 70, 330, 0}}, "TTTTD", 160.0},
        // A taxi east at 20 kt, the feed quiet 64 s, then a report at rest
        // 85 m on but 24 degrees off the way (35 m aside), and one 590 m on
        // 3 degrees off it (31 m aside), the next ones near that one only
        // after the first's last moment: far along, the later one lies
        // nearer the way, and the first, ahead no more, moved nothing.
        {"a report after a pause off the way, a later one far on nearer the way", "B738",
         {{0, 0, 0, 20}, {4, 0, 41, 20}, {8, 0, 82, 20}, {72, 34.6, 159.7, 0}, {88, 30.9, 671.2, 0},
          {100, 31, 672, 0}, {115, 30, 671, 0}},
         "TTTDTTT", 160.0},
        // A taxi east at 15 kt, then a report 50 m back against its way and
        // nothing after it: within a taxi's reach, but no aircraft on its way
        // goes back so soon.
        {"a taxi, then a lone report back against its way", "B738",
         {{0, 0, 0, 15}, {4, 0, 31, 15}, {8, 0, 62, 15}, {12, 0, 12, 15}}, "TTTD", 60.0},
        // Two airborne reports at a take-off's speeds: a lift-off.
        {"a lift-off", "B738", {{0, 0, 0, 140}, {3, 0, 216, 150, 50}, {6, 0, 450, 160, 200}, {9, 0, 700, 165, 400}}, "TTTT"},
        // Coming down off its final, its roll-out's reports jumping 130 m and
        // more beside the runway, the jumps near each other: it touches down
        // on the runway and rolls out along it.
        {"a roll-out off the final, its reports jumping beside the runway", "B738",
         {{0, 0, 0, 140, 300}, {6, 0, 430, 140, 150}, {12, 235, 1150, 134}, {15.5, -5, 1080, 121},
          {19, 150, 1400, 108}, {21.8, -172, 1560, 98}, {25.2, -210, 1760, 85}, {28, -132, 1620, 85},
          {32, 0, 1740, 59}, {36, 0, 1900, 45}},
         "TTDTDDDDTT", 90.0, false},
        // On its final at 66 kt, a report 380 m off (330 m beside the
        // runway) 6 s after the last: the next, on the runway, lies within
        // the last one's reach, so that one was a stray; it would have set
        // the aircraft down on the grass. One its pace bears out is taken.
        {"on its final, a stray beside the runway just before touchdown", "PA28",
         {{0, 0, 0, 66, 300}, {6, 0, 203, 66, 200}, {12, -326, 405, 0, 100}, {15.5, 0, 505, 59}, {18.5, 0, 580, 50}},
         "TTDTT", 60.0, false, false, true},
        // The same stray 200 m beside the final, still in the air and within
        // the reach of its 66 kt: the next report is back on the final.
        {"on its final, a stray beside it within its pace's reach", "PA28",
         {{0, 0, 0, 66, 300}, {6, 0, 203, 66, 200}, {12, 200, 230, 66, 100}, {15.5, 0, 505, 59}, {18.5, 0, 580, 50}},
         "TTDTT", 60.0, false, false, true},
        // ... and one right after the first report: its track field tells
        // the way (no report before it does).
        {"on its final, a stray beside it right after the first report, its track field telling the way", "PA28",
         {{0, 0, 0, 66, 300, false, 90}, {6, 150, 200, 66, 200, false, 90}, {12, 0, 405, 66, 100, false, 90},
          {15.5, 0, 505, 59, 0, false, 90}},
         "TDTT", 60.0, false, false, true},
        {"on its final, a report on at its pace", "PA28",
         {{0, 0, 0, 66, 300}, {6, 0, 203, 66, 200}, {12, 0, 405, 66, 100}, {15.5, 0, 505, 59}, {18.5, 0, 580, 50}},
         "TTTTT", 60.0, false, false, true},
        // A stray on along the approach instead, 155 m beyond where its pace
        // puts it and 55 m beyond the next report (on the runway): off no
        // side of the way, yet on so straight a way a detour of 110 m shows
        // the stream came back; taken, it would have the aircraft land long.
        {"on its final, a stray far on along the approach", "PA28",
         {{0, 0, 0, 66, 300}, {6, 0, 203, 66, 200}, {12, 0, 560, 66, 100}, {15.5, 0, 505, 59}, {18.5, 0, 580, 50}},
         "TTDTT", 60.0, false, false, true},
        // A B738 on its final at 140 kt whose first reports on the ground
        // jump 80 to 280 m beside the runway, still at 106 to 134 kt: no
        // exit is taken that fast, and they go along no line of their own.
        // Taken, they would set it down on the grass; the reports back on
        // the final's line are its roll-out.
        {"on its final, jumps beside the runway as it touches down", "B738",
         {{0, 0, -870, 141, 200}, {6, 0, -435, 140, 100}, {12, -80, -60, 134}, {15.6, -166, 330, 118},
          {18.5, -280, 610, 107}, {23.4, -80, 640, 106}, {26.1, 3, 870, 90}, {29, 0, 1000, 80}, {32, 0, 1120, 70}},
         "TTDDDDTTT", 60.0, false, false, true},
        // ... and, after jumps far off, one 45 m beside it, beyond the
        // runway's half-width and a report's scatter: the aircraft would
        // touch down beside the runway.
        {"on its final, after jumps far off, one 45 m beside the runway as it touches down", "B738",
         {{0, 0, -870, 141, 200}, {6, 0, -435, 140, 100}, {12, -300, -20, 134}, {15, 250, 190, 125},
          {18, -45, 420, 115}, {21, 0, 620, 110}, {24, 0, 800, 100}},
         "TTDDDTT", 60.0, false, false, true},
        // A taxi at 12 kt amid jumping reports: one jump 141 m off to the
        // side lies within a taxi's reach of the last report taken, turning
        // a corner, and another jump 10 s after it happens to lie near it;
        // but the report 3 s after it lies far off: no move.
        {"amid jumps, one within a taxi's reach that the next jump does not go on from", "PA28",
         {{0, 0, 0, 12}, {4, 0, 25, 12}, {8, 0, 50, 12}, {10.5, -150, 200, 12}, {13, 120, -80, 11},
          {16, -200, 40, 8}, {33, 138, 23, 8}, {35.6, -100, -60, 7.3}, {40.2, 200, -100, 7.3},
          {43.4, 190, -5, 5}, {48, 0, 100, 4}, {58, 0, 110, 0}, {70, 0, 111, 0}},
         "TTTDDDDDDDTTT", 120.0},
        // A taxi west along the taxiway at 12 kt, then a stretch of jumps:
        // its first 80 m south of the way, the next near it, then hundreds
        // of metres about, one of them on beyond the first; and the stream
        // back on the taxiway 90 m on, at rest. The first jump lies within
        // a taxi's reach, turning a corner, yet the stream went on along
        // its way: taken, it would have the aircraft turn off into the grass.
        {"a taxi, the first jumps of a stretch beside its way, the stream going on along it", "B738",
         {{0, 0, 0, 15}, {2.6, -1, -27.5, 14.4}, {7.2, 0, -57.3, 11}, {10.4, -1, -69.9, 16}, {15.4, 0, -112.2, 11.1},
          {22.3, -80, -155.3, 11.7}, {24.8, -65, -178, 13.9}, {28.2, -336, -123.4, 13.2}, {32.3, 21, -437.5, 11.8},
          {35.5, -109, -245.5, 2.2}, {44.7, 0, -240.8, 0}, {59, 0, -242, 0}, {72, 1, -241, 0}},
         "TTTTTDDDDDTTT", 120.0},
        // A taxi west at 11 kt, a stray 20 m south-west of the last report,
        // within a taxi's reach turning a corner, and the reports after it
        // back on the line it came along, farther on: it turned no corner.
        {"a taxi, a stray beside its way, the reports after it on along the way", "PA28",
         {{0, 0, 0, 11}, {3, 0, -17, 11}, {6, 0, -34, 11}, {9, 0, -51, 11}, {12, -18, -60, 11}, {15, 0, -85, 11},
          {18, 0, -102, 11}, {21, 0, -119, 11}, {24, 0, -136, 11}},
         "TTTTDTTTT", 90.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_liveAcs.clear();
        onApproach_ = c.onApproach;
        const std::vector<Settled> settled = run(c.type, c.reports, c.untilS, c.onTheGround, c.takingOff);
        EXPECT_EQ(verdicts(settled), c.expected);
    }
}

// When a report is settled: as soon as the next report tells, never later
// than 10 s after it came; one off a standing aircraft without speed waits
// for the next report until 25 s after it came.
TEST_F(ReportGate, AReportWaitsForTheNextAsLongAsTheAircraftCanWait) {
    struct Case {
        const char* name;
        std::vector<Report> reports;
        std::size_t judged;  // the report whose settling is judged
        double settledAtS;
        double spawnFromS = 1e9;  // settled as just before a spawn from then on
        Verdict verdict = Verdict::taken;
        bool takingOff = false;
        double samplesEndS = 1e6;  // the aircraft reaches its last sample then
        bool onApproach = false;   // in the air on its approach to the field
    };
    const Case cases[] = {
        {"told by the next", {{0, 0, 0, 15}, {3, 0, 23, 15}, {6, 0, 46, 15}}, 1, 6.0},
        {"nothing after it: 10 s after it came", {{0, 0, 0, 15}, {3, 0, 23, 15}}, 1, 13.0},
        {"off a standing aircraft, no speed: 25 s after it came", {{0, 0, 0, 0}, {5, 0, 1, 0}, {10, 14, 0, 0}}, 2, 35.0},
        {"off a standing aircraft, the next 14 s later", {{0, 0, 0, 0}, {5, 0, 1, 0}, {10, 14, 0, 0}, {24, 14, 1, 0}}, 2,
         24.0},
        // Heard late, it waits no longer than shortly before it falls due:
        // held on, the aircraft would stand past its stream's due time.
        {"off a standing aircraft, no speed, heard 10 s late: 5 s before it falls due",
         {{0, 0, 0, 0}, {5, 0, 1, 0}, {10, 14, 0, 0, 0, false, 0, 10}}, 2, 35.0},
        // A field of 2 kt off a standing aircraft is a standing one's noise.
        {"off a standing aircraft at 2 kt: 25 s after it came", {{0, 0, 0, 0}, {5, 0, 1, 0}, {10, 14, 0, 2}}, 2, 35.0},
        // The report taken before a pause hardly bounds where the stream
        // went: the first report after it waits for the next ones to tell.
        {"the first after a pause, away from the last taken: 25 s after it came", {{0, 0, 0, 15}, {90, 0, 600, 0}}, 1,
         115.0},
        // Just before a spawn a report is settled as soon as it tells; one
        // that waits for the next to tell a stray from a move still waits.
        {"nothing after it, a spawn near: at once", {{0, 0, 0, 15}, {3, 0, 23, 15}}, 1, 4.0, 4.0},
        // Without it the aircraft, one report taken, cannot be created.
        {"the first after a pause, one report taken before it, a spawn near: at once",
         {{0, 0, 0, 15}, {20, 0, 180, 15}}, 1, 25.0, 25.0},
        {"a stray off an aircraft come to rest after a pause, a spawn near: the next shows it",
         {{0, 0, -400, 10}, {100, 0, 0, 0}, {114, 30, 0, 0}, {127, 0, 1, 0}}, 2, 127.0, 116.0, Verdict::dropped},
        // On its take-off run the aircraft gives its take-off up when its
        // samples run out: the first report after a pause is settled a
        // second before, whatever the reports after it would tell (amid
        // jumps they still tell). A taxi stops a while instead.
        {"the first after a pause, on a take-off run that reaches its last sample: then",
         {{0, 0, 0, 51}, {23.5, 0, 1234, 51}}, 1, 29.0, 1e9, Verdict::taken, true, 30.0},
        {"5 s on, no pause, on a take-off run that reaches its last sample: 10 s after it came",
         {{0, 0, 0, 51}, {5, 0, 150, 60}}, 1, 15.0, 1e9, Verdict::taken, true, 8.0},
        // Standing at the holding point, the feed quiet 70 s: the first
        // report after it lies 122 m off round the corner of a line-up, its
        // speed field 0, its track field turned from the one the aircraft
        // stood with: the feed saw it move, and it is taken as it comes.
        // Its track as it stood (or without track fields) it may be a stray
        // beside the standing stream: it waits for the reports after it, and
        // the next not going on from it, none after that, is dropped by its
        // last moment (the mark comes as the next is taken by its own).
        {"after a pause, a line-up, its track field turned: at once",
         {{0, 0, 0, 0, 0, false, 130}, {10, 0, 1, 0, 0, false, 130}, {80, -70, 100, 0, 0, false, 238},
          {90.5, -139, -10, 0, 0, false, 238}},
         2, 80.0},
        {"after a pause, a line-up without track fields: by its last moment",
         {{0, 0, 0, 0}, {10, 0, 1, 0}, {80, -70, 100, 0}, {90.5, -139, -10, 0}}, 2, 115.5, 1e9, Verdict::dropped},
        // Its field at a taxi's speed, it may be the stream moved on unheard:
        // no report after it telling, by its last moment it is taken only
        // where it lies ahead of the way the aircraft stood; the next, back
        // where it stood at 0 kt, shows it a stray.
        {"after a pause, a stray 120 m off at 10 kt, then back where it stood: by its last moment",
         {{0, 0, 0, 0}, {10, 0, 1, 0}, {80, -70, 100, 10}, {90.5, 0, 2, 0}}, 2, 105.0, 1e9, Verdict::dropped},
        {"after a pause, its track field 20 degrees off the one it stood with: by its last moment",
         {{0, 0, 0, 0, 0, false, 130}, {10, 0, 1, 0, 0, false, 130}, {80, -70, 100, 0, 0, false, 150},
          {90.5, -139, -10, 0, 0, false, 238}},
         2, 115.5, 1e9, Verdict::dropped},
        // Taxiing east at 15 kt, the feed quiet 40 s: the first report after
        // it lies where the last one's speed and track carried it (309 m
        // on), going on the same way at that pace: the aircraft, standing at
        // the last report since, needs it at once. Short of that, or off
        // the track, it waits for the next as long as it may.
        {"after a pause, where the last report's fields carried it: at once",
         {{0, 0, 0, 15, 0, false, 90}, {40, 0, 309, 15, 0, false, 90}}, 1, 40.0},
        {"after a pause, two thirds of the way its fields carried it: 25 s after it came",
         {{0, 0, 0, 15, 0, false, 90}, {40, 0, 200, 15, 0, false, 90}}, 1, 65.0},
        {"after a pause, 29 degrees off the track its fields gave: 25 s after it came",
         {{0, 0, 0, 15, 0, false, 90}, {40, 150, 270, 15, 0, false, 90}}, 1, 65.0},
        {"after a pause, where the fields carried it, its own track turned: 25 s after it came",
         {{0, 0, 0, 15, 0, false, 90}, {40, 0, 309, 15, 0, false, 130}}, 1, 65.0},
        // Without a pause the aircraft has its samples to go on with, and
        // the next report comes within seconds: one where the fields carried
        // it waits for that one as any other does.
        {"no pause, where the last report's fields carried it: 10 s after it came",
         {{0, 0, 0, 15, 0, false, 90}, {3, 0, 23, 15, 0, false, 90}}, 1, 13.0},
        {"the first after a pause, taxiing to its last sample: 25 s after it came",
         {{0, 0, 0, 15}, {23.5, 0, 300, 15}}, 1, 48.5, 1e9, Verdict::taken, false, 30.0},
        // After a pause, a line-up's corner that the report after the next
        // does not bear out (it stands where the next one did): dropped as
        // that one comes, not only by its last moment.
        {"after a pause, a corner a third report does not bear out: when the third comes",
         {{0, 0, 0, 0}, {10, 0, 1, 0}, {80, -70, 100, 0}, {90.5, -139, -10, 0}, {95, -140, -12, 0}}, 2, 95.0, 1e9,
         Verdict::dropped},
        // A report the next one goes on from (its field stale, out of the
        // reach of the last one taken): a move started, taken as the next
        // comes.
        {"a report the next goes on from, out of the last one's reach: when the next comes",
         {{0, 0, 0, 10}, {3, 0, 15, 30}, {6, 0, 95, 0}}, 1, 6.0},
        // Reports going on along a line from it at a growing pace, their
        // fields 0 (a run starting): taken as the report after them shows
        // the run going on, not waiting on.
        {"a report starting a run along a line, every field 0: when the run goes on",
         {{0, 0, 1, 0}, {3, 0, 25, 0}, {6, 0, 73, 0}, {9, 0, 169, 0}, {12, 0, 300, 0}}, 1, 12.0},
        // Standing at a holding point 58 m south of the runway (its track
        // field 40, as it stopped), a report 14 m aside waits for the next; the
        // feed falls quiet 20 s, then puts it on the runway 170 m on, its track
        // field turned to the runway's, its speed fields 0 as its roll starts,
        // and two more on along the runway out of reach of the hold. The stray
        // settled at its last moment, the report waits on for the one after
        // the run that shows it going on, as any report starting a run does,
        // turned track or not.
        {"after a pause behind a stray, a line-up starting a run, its track field turned: when the run goes on",
         {{0, 0, 0, 0, 0, false, 40}, {6, -5, -13, 0, 0, false, 40}, {26, 58, 160, 0, 0, false, 90},
          {28.5, 58, 195, 0, 0, false, 90}, {31, 58, 240, 0, 0, false, 90}, {33.5, 58, 290, 45, 0, false, 90},
          {36, 58, 350, 55, 0, false, 90}, {39, 58, 435, 62, 0, false, 90}},
         2, 33.5},
        // A report flagged airborne at a take-off's speed waits for the next
        // to tell a lift-off from a flipped flag; none coming, it is taken by
        // its time (a lift-off at that speed).
        {"a lone report flagged airborne: 10 s after it came", {{0, 0, 0, 116}, {3, 0, 180, 120, 20}}, 1, 13.0},
        // Slower than a lone one lifts off at, it waits on for the next,
        // heard 12 s late, rather than being taken for a flipped flag: the
        // run's reports in the air would each be judged alone.
        {"a report flagged airborne too slow to lift off alone, the next heard 12 s late: when the next comes",
         {{0, 0, 0, 70}, {3, 0, 110, 75, 20}, {9, 0, 350, 80, 60, false, 0.0, 12.0}}, 1, 21.0},
        // On its final, its touchdown's reports dropped as jumps beside the
        // runway, the aircraft reaches its last sample (the last report in
        // the air) as the first report back on the runway waits for the
        // next: it needs that one then, or it runs out of its way in the air.
        {"on its final, the first report on the runway after jumps as the aircraft reaches its last sample: then",
         {{0, 0, -870, 141, 200}, {6, 0, -435, 140, 100}, {12, -80, -60, 134}, {15.6, -166, 330, 118},
          {18.5, -280, 610, 107}, {23.4, 3, 740, 95}, {28, -250, 900, 85}},
         5, 25.0, 1e9, Verdict::taken, false, 26.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_liveAcs.clear();
        onApproach_ = c.onApproach;
        const std::vector<Settled> settled =
            run("B738", c.reports, 150.0, !c.onApproach, c.takingOff, c.spawnFromS, c.samplesEndS);
        ASSERT_LT(c.judged, settled.size());
        EXPECT_EQ(settled[c.judged].verdict, c.verdict);
        EXPECT_NEAR(settled[c.judged].atS, c.settledAtS, 0.011);
    }
}

// What the gate takes a report as: a take-off roll's report with the speed
// its run shows, a flipped flag on the ground, a lift-off airborne.
TEST_F(ReportGate, ATakenReportCarriesWhatTheReportsAroundItShow) {
    // Each row's report `at` is taken with a speed field from `leastKt` to
    // `mostKt`.
    const struct {
        const char* name;
        const char* type;
        std::vector<Report> reports;
        double untilS;
        std::string expected;
        std::size_t at = 0;
        double leastKt = 0.0, mostKt = 1e9;
        bool takingOff = false;
    } speeds[] = {
        // A roll whose fields lag its positions: the speed the run shows, not
        // the field's 10 kt.
        {"a roll whose fields lag", "B738",
         {{0, 0, 0, 0}, {8, 0, 1, 0}, {11, 0, 80, 10}, {14, 0, 200, 15}, {17, 0, 360, 20}, {20, 0, 560, 25}},
         40, "TTTTTT", 2, 50.1, 1e9},
        // Lined up at rest, the first report of the take-off roll 10 s
        // later 99 m on, its field a stale 0 (out of reach of a standing
        // aircraft), the next on along the runway at 42 kt: the report lies
        // on the way to that one, and goes at least the pace it came at.
        {"a roll's first report, its field a stale 0, on the way to the next", "B738",
         {{0, 0, 0, 0}, {8, 0, 1, 0}, {18, 0, 100, 0}, {21, 0, 169, 42}, {24, 0, 256, 55}},
         40, "TTTTT", 2, 19, 1e9},
        // A B738 first heard on its take-off roll at 34 kt, its fields some
        // seconds stale: the next report 85 m on in 3 s (55 kt), within the
        // reach of its own field, the one after beyond the first one's reach
        // but going on from it. The first report's field (34 kt, over three
        // fifths of that pace) was the run's too: the report goes on at the
        // run's pace.
        {"a roll first heard, its fields lagging a third behind", "B738",
         {{0, 0, 0, 34}, {3, 0, 85, 36}, {6, 0, 189, 40}, {9, 0, 300, 44}, {12, 0, 420, 48}},
         40, "TTTTT", 1, 50.1, 1e9},
        // A PA28 taxiing at 14 kt on the feed's 15-m grid: a step of 30 m in
        // 2.5 s (23 kt) to a report whose field reads 0 is the grid's, within
        // a quarter over its taxi speed (20 kt), no run: the field stays 0.
        {"a taxi on the feed's grid, one field 0", "PA28",
         {{0, 0, 0, 14}, {3, 0, 15, 14}, {5.5, 0, 45, 0}, {8.5, 0, 60, 14}, {11.5, 0, 75, 14}},
         40, "TTTTT", 2, 0, 0},
        // A C172 taxiing at 16 kt on the feed's 19-m grid: one step of 38 m
        // in 2.6 s (28 kt), over the grid's quarter, yet over the 11 s
        // before it the positions show the taxi's 17 kt: no run goes on.
        {"a taxi on the feed's grid, one step at a run's pace", "C172",
         {{0, 0, 0, 15}, {2.1, 0, 20, 15}, {6.3, 0, 41, 15}, {8.8, 0, 60, 17}, {11.4, 0, 97.6, 17},
          {15.8, 0, 114.5, 16}, {19.6, 0, 153, 17}, {24.1, 0, 187, 15}},
         40, "TTTTTTTT", 4, 17, 17},
        // The same on a 17-m grid, the stream first heard: no reports 10 s
        // before the step tell, the ones after it do.
        {"a taxi first heard on the feed's grid, one step at a run's pace", "C172",
         {{0, 0, 0, 15.9}, {4.4, 0, 33.8, 15.9}, {7.0, 0, 68.6, 15.9}, {10.7, 0, 85.6, 15.9},
          {14.0, 0, 119.2, 15.9}, {18.4, 0, 153.2, 15.9}, {22.9, 0, 187, 14.8}},
         40, "TTTTTTT", 2, 15.9, 15.9},
        // A C172 taxiing at 18 kt on the feed's 19-m grid, one report missed
        // (8 s between two): the step after the gap, 38 m in 2.6 s (28 kt),
        // is the grid's. The reports around it span too little to tell; over
        // the 10.5 s before it the positions show the taxi's 18 kt: no run
        // goes on.
        {"a taxi on the feed's grid, one report missed, the step after it at a run's pace", "C172",
         {{0, 0, 0, 16}, {7.9, 0, 57, 18}, {10.5, 0, 95, 17}, {12.6, 0, 114, 17}, {15, 0, 133, 17},
          {17.5, 0, 152, 16}},
         40, "TTTTTT", 2, 17, 17},
        // The same first heard, its next report two grid steps on in 2.1 s
        // (35 kt): nothing around it spans long enough to tell, and the first
        // report's field (18 kt, about half that pace) shows no run it goes
        // on with.
        {"a taxi first heard on the feed's grid, the next report two steps on", "C172",
         {{0, 0, 0, 18}, {2.1, 0, 38, 18}, {4.5, 0, 57, 18}, {6.6, 0, 76, 18}, {9, 0, 95, 18}},
         40, "TTTTT", 1, 18, 18},
        // A B744 standing at the runway's end 25 s, then on its take-off run,
        // one field read 0: over the 10 s before it the run went from a
        // standing start, no taxi's pace; the report goes on at the run's.
        {"a run from a standing start, one field 0", "B744",
         {{0, 0, 0, 0}, {10, 0, 0, 0}, {25, 0, 50, 30}, {29.6, 0, 145, 50}, {31.7, 0, 205, 59},
          {34.6, 0, 305, 0}, {37, 0, 400, 75}},
         80, "TTTTTTT", 5, 60.1, 1e9},
        // A B744 on its take-off run at 49 kt, the feed quiet 27 s, then
        // 1548 m on with a field read 0: 112 kt over the pause, more than
        // the anchor's field shows, yet no more than speeding up from it
        // gets the run; the report goes on at that pace. (No take-off seen,
        // nothing speeds it up, and no roll at 49 kt gets there: dropped.)
        {"a take-off run speeding up across a pause, one field 0", "B744",
         {{0, 0, 0, 45}, {3.5, 0, 80, 49}, {30.4, 0, 1628, 0}},
         80, "TTT", 2, 100.1, 1e9, true},
        {"the same, no take-off seen", "B744",
         {{0, 0, 0, 45}, {3.5, 0, 80, 49}, {30.4, 0, 1628, 0}},
         80, "TTD", 0, 0.0, 1e9, false},
        // A C172 rolling out at 38 kt, the feed quiet for 88 s, then 1222 m
        // on at 15 kt: the pace over the pause (27 kt) lies between the two
        // fields, a roll slowing down; the report keeps its own.
        {"a roll-out the feed was quiet through", "C172",
         {{0, 0, 0, 42}, {3.7, 0, 78, 41}, {7.9, 0, 165, 39.5}, {10.6, 0, 220, 38.2},
          {98.8, 0, 1442, 15.5}, {102.1, 0, 1468, 13.6}, {104.4, 0, 1481, 12.9}},
         160, "TTTTTTT", 4, 15.5, 15.5},
    };
    for (const auto& c : speeds) {
        SCOPED_TRACE(c.name);
        g_liveAcs.clear();
        const std::vector<Settled> settled = run(c.type, c.reports, c.untilS, true, c.takingOff);
        ASSERT_EQ(verdicts(settled), c.expected);
        EXPECT_GE(settled[c.at].kt, c.leastKt);
        EXPECT_LE(settled[c.at].kt, c.mostKt);
    }
    g_liveAcs.clear();
    // Reports flagged airborne that the reports after them do not bear out
    // as a lift-off: flipped flags, every report taken on the ground.
    const struct {
        const char* name;
        const char* type;
        std::vector<Report> reports;
    } flipped[] = {
        {"a flipped flag", "B738", {{0, 0, 0, 12}, {3, 0, 18, 12, 20}, {6, 0, 36, 12}}},
        // A C172 on its run at 45 kt, one report flagged airborne at 50 kt,
        // the next on the ground at 52: however fast, a flipped flag.
        {"a flipped flag at a light aircraft's lift-off speed, the next on the ground", "C172",
         {{0, 0, 0, 45}, {3, 0, 70, 50, 100}, {6, 0, 150, 52}}},
        // A taxi at 12 kt whose flag stays flipped for two reports: both
        // airborne, but nothing flies at a taxi's pace.
        {"two flipped flags in a row on a taxi", "B738",
         {{0, 0, 0, 12}, {3, 0, 18, 12, 20}, {6, 0, 36, 12, 20}, {9, 0, 54, 12}}},
        // A B738 early on its take-off roll, two reports in a row flagged
        // airborne at 50 and 55 kt: faster than a light aircraft lifts off,
        // yet less than half its own take-off speed, however stale a field.
        {"two flipped flags in a row early on an airliner's take-off roll", "B738",
         {{0, 0, 0, 46}, {3, 0, 75, 50, 20}, {6, 0, 160, 55, 20}, {9, 0, 250, 60}}},
        // A B738 rejecting its take-off, braking from 70 kt, its flag
        // flipped as it does: the next report, at 55 kt, flies no more.
        {"two flipped flags in a row on a rejected take-off", "B738",
         {{0, 0, 0, 72}, {3, 0, 110, 70, 20}, {6, 0, 200, 55, 20}, {9, 0, 270, 40}}},
    };
    for (const auto& c : flipped) {
        SCOPED_TRACE(c.name);
        g_liveAcs.clear();
        const std::vector<Settled> settled = run(c.type, c.reports, 40.0);
        ASSERT_EQ(verdicts(settled), std::string(c.reports.size(), 'T'));
        for (const Settled& s : settled) EXPECT_FALSE(s.airborne);
    }
    g_liveAcs.clear();
    {
        // A B738 moving off from standing on the feed's grid, every field 0:
        // its reports go on along a line at 23 kt, a taxi's pace, no run's:
        // the field holds.
        SCOPED_TRACE("a taxi starting along a line, every field 0");
        const std::vector<Settled> settled =
            run("B738", {{0, 0, 1, 0}, {3, 0, 40, 0}, {6, 0, 71, 0}, {9, 0, 102, 0}, {12, 0, 133, 0}}, 40.0);
        ASSERT_EQ(settled[1].verdict, Verdict::taken);
        EXPECT_EQ(settled[1].kt, 0.0);
    }
    g_liveAcs.clear();
    {
        // An EC35 standing, then hover-taxiing off along a line, its fields a
        // stale 0 and then 8 kt: its first report 28 m on (within the scatter
        // of where it stood), the next two beyond the fields' reach from
        // where it stood, the second of them within it from the first
        // report. The first goes at the pace the reports after it show (16 kt
        // over 7 s): a helicopter's pace is its own, no taxi's on the grid.
        SCOPED_TRACE("a helicopter moving off along a line, its fields a stale 0");
        const std::vector<Settled> settled =
            run("EC35", {{0, 0, 0, 0}, {8, 0, 1, 0}, {12, 0, 28, 0}, {15, 0, 60, 0}, {18, 0, 85, 8}, {21, 0, 115, 15},
                         {24, 0, 145, 19}},
                40.0);
        ASSERT_EQ(verdicts(settled), "TTTTTTT");
        EXPECT_GT(settled[2].kt, 12.0) << "the pace the reports after it show, not the field's stale 0";
    }
    // A report flagged airborne with nothing after it (the feed falls quiet)
    // lifts the aircraft off only at a speed its kind leaves the ground at,
    // its field a few seconds stale (50 kt below its take-off speed at
    // most): slower, it is a flipped flag on a run (a rejected take-off, say).
    // A helicopter's report 20 ft up lifts it off at no speed: air-taxiing
    // along the runway a few feet up it is flagged airborne too, as fast as
    // a light aircraft lifts off, and nothing after it shows it climbing away.
    // Where the flag flipped on the run 6 s before (air, then ground), the
    // feed flips it on this stream: a lone one lifts off at the take-off
    // speed only (a rejected take-off at 62 kt stays on the ground).
    const struct {
        const char* type;
        double kt;
        bool lifts;
        bool flippedBefore = false;
    } lone[] = {{"C172", 46, true},  {"C56X", 46, false}, {"C56X", 62, true},  {"B738", 58, false},
                {"B738", 85, false}, {"B738", 92, true},  {"B744", 95, false}, {"B738", 120, true},
                {"EC35", 46, false}, {"C56X", 62, false, true}, {"C56X", 112, true, true}};
    for (const auto& c : lone) {
        SCOPED_TRACE(fmt::format("a lone airborne report of a {} at {} kt{}", c.type, c.kt,
                                 c.flippedBefore ? ", the flag flipped 6 s before" : ""));
        g_liveAcs.clear();
        std::vector<Report> reports = {{0, 0, 0, c.kt - 4}, {3, 0, 65, c.kt, 20}};
        if (c.flippedBefore)
            reports = {{0, 0, 0, c.kt - 8}, {3, 0, 60, c.kt - 6, 20}, {6, 0, 125, c.kt - 4}, {9, 0, 190, c.kt, 20}};
        const std::vector<Settled> settled = run(c.type, reports, 40.0);
        ASSERT_EQ(settled.back().verdict, Verdict::taken);
        EXPECT_EQ(settled.back().airborne, c.lifts);
        if (c.flippedBefore) {
            EXPECT_FALSE(settled[1].airborne) << "the flipped flag";
        }
    }
    // A helicopter standing on its pad, then a report a few feet up or
    // more: the next report, airborne too, shows a lift-off where it flies
    // faster than any hover-taxi, lies up off the ground (air-taxiing 25 ft
    // up or more), or lies a climb's height above the report; any one of
    // them tells. So does the first report in the air within 15 s after it,
    // the feed flagging those between on the ground; and a report up off the
    // ground itself with another in the air after it, lower (coming down
    // after a pause of the feed that hid the lift-off). Heard late, the
    // report waits for the one after it until its last moment. A helicopter
    // in the air whose report is flagged on the ground, going on at an
    // air-taxi's pace with a report in the air again after it, is low in the
    // air: the feed mixes the flags of a helicopter air-taxiing low.
    const struct {
        const char* name;
        std::vector<Report> reports;
        bool inTheAir = false;  // the report before (the first) in the air too
        double leastKt = 0.0;   // the taken report's speed at least
    } liftOffs[] = {
        {"a helicopter lifting off, its next report well up and climbing",
         {{0, 0, 0, 0}, {6, 0, 0, 0, 10}, {12, 0, 20, 20, 80}, {18, 0, 80, 35, 200}}},
        // Departing low along the runway, it gathers speed before it
        // climbs: 25 ft up at 40 kt, faster than any hover-taxi.
        {"a helicopter departing low, gathering speed before it climbs",
         {{0, 0, 0, 0}, {6, 0, 10, 15, 10}, {9, 0, 65, 40, 25}, {12, 0, 145, 55, 45}}},
        // Rising straight up off the pad, its first report in the air
        // 45 ft up already, the next 17 ft higher: well up, no hover-taxi.
        {"a helicopter rising straight up slowly, well up",
         {{0, 0, 0, 0}, {6, 0, 0, 0, 45}, {9, 0, 1, 0, 62}, {12, 0, 1, 0, 78}}},
        // Lifting off at 8 kt and climbing away slowly: 10 ft up, then
        // 32 ft, then 55: still low, yet higher report after report.
        {"a helicopter climbing away slowly, still low",
         {{0, 0, 0, 0}, {6, 0, 5, 8, 10}, {9, 0, 20, 12, 32}, {12, 0, 40, 15, 55}}},
        // Air-taxiing off 40 ft up at 14 kt: its first report in the air
        // 20 ft up, the next one 45 ft up heard 12 s late, after the first
        // is due for judging.
        {"a helicopter air-taxiing off, the report after its first in the air heard 12 s late",
         {{0, 0, 0, 0}, {6, 0, 10, 12, 20}, {12, 0, 45, 14, 45, false, 0.0, 12.0}, {18, 0, 90, 14, 45, false, 0.0, 6.0}}},
        // Air-taxiing off 30 ft up at 14 kt, the two reports after its first
        // in the air flagged on the ground, the third in the air again.
        {"a helicopter air-taxiing off 30 ft up, the reports after its first in the air flagged on the ground",
         {{0, 0, 0, 0}, {6, 0, 10, 12, 30}, {9, 0, 30, 14}, {12, 0, 52, 14}, {15, 0, 74, 14, 30}}},
        // The feed quiet while it lifted off and air-taxied: its first
        // report again 40 ft up, the next lower, coming down at 10 kt.
        {"a helicopter coming down after a pause of the feed that hid its lift-off",
         {{0, 0, 0, 0}, {90, 0, 400, 20, 40}, {96, 0, 440, 10, 20}, {102, 0, 455, 2, 5}}},
        // Its one report in the air up off the ground, those after it all
        // flagged on the ground going on at its 34 kt, faster than any
        // hover-taxi.
        {"a helicopter air-taxiing off 32 ft up at 34 kt, the reports after its one in the air flagged on the ground",
         {{0, 0, 0, 0}, {6, 0, 100, 34, 32}, {12, 0, 205, 34}, {16, 0, 275, 34}, {21, 0, 362, 34}}},
        // Air-taxiing 48 ft up at 15 kt, higher than a flipped flag puts a
        // report: its one report in the air alone lifts it off, the feed
        // flagging those after it on the ground for 20 s.
        {"a helicopter air-taxiing off 48 ft up at 15 kt, the reports after its one in the air flagged on the ground",
         {{0, 0, 0, 0}, {6, 0, 40, 15, 48}, {9, 0, 63, 15}, {13, 0, 94, 15}, {17, 0, 125, 15}, {22, 0, 163, 15},
          {26, 0, 194, 15}, {32, 0, 240, 15, 48}}},
        // Lifting off to air-taxi 45 ft up at 25 kt, faster than it
        // hover-taxies, its first reports all flagged on the ground, the
        // first in the air 9 s after the first of them: that one is up
        // already.
        {"a helicopter air-taxiing off 45 ft up at 25 kt, its first reports flagged on the ground",
         {{0, 0, 0, 0}, {6, 0, 60, 24}, {9, 0, 99, 25}, {12, 0, 138, 25}, {15, 0, 176, 25, 45}}},
        // Off its pad straight to an air-taxi 40 ft up at 46 kt, faster than
        // any hover-taxi by its fields and by its way, every report flagged
        // on the ground for 24 s: up from the first of them.
        {"a helicopter air-taxiing off 40 ft up at 46 kt, its reports flagged on the ground for 24 s",
         {{0, 0, 0, 0}, {4, 0, 80, 44}, {8, 0, 170, 46}, {12, 0, 262, 46}, {16, 0, 354, 46}, {20, 0, 446, 46},
          {24, 0, 538, 46}}},
        // Moving off at 12 kt and lifting to air-taxi 58 ft up at 15 kt,
        // slower than a fast hover-taxi, its reports flagged on the ground,
        // the one in the air 6 s after the first of them well up: that one
        // is up already.
        {"a helicopter air-taxiing off 58 ft up at 15 kt, its first reports flagged on the ground",
         {{0, 0, 0, 12}, {3, 0, 20, 14}, {6, 0, 43, 15}, {9, 0, 66, 15, 58}}},
        // ... or up off the ground 28 ft up at 10 kt, lower than a flipped
        // flag puts a report.
        {"a helicopter air-taxiing off 28 ft up at 10 kt, its first reports flagged on the ground",
         {{0, 0, 0, 10}, {4, 0, 20, 10}, {8, 0, 41, 10}, {12, 0, 62, 10, 28}, {18, 0, 93, 10, 28}}},
        // Lifting off slowly to air-taxi 40 ft up at 40 kt, its first report
        // after that flagged on the ground at 34 kt, 40 m off its pad, then
        // a pause of the feed: its way on to the next report, 18 s later, is
        // as fast as its field and faster than any hover-taxi.
        {"a helicopter air-taxiing off 40 ft up at 40 kt, a report flagged on the ground, then a pause of the feed",
         {{0, 0, 0, 0}, {6, 0, 40, 34}, {24, 0, 400, 40}, {30, 0, 460, 10}}},
        // Air-taxiing fast and low, 20 ft up at 45 kt, its next report slower
        // and lower as it comes down onto its next spot.
        {"a helicopter air-taxiing 20 ft up at 45 kt, the next report coming down",
         {{0, 0, 0, 0}, {6, 0, 140, 45, 20}, {12, 0, 230, 10, 8}, {18, 0, 250, 0}}},
        {"a helicopter air-taxiing 40 ft up at 30 kt, one report flagged on the ground",
         {{0, 0, 0, 30, 40}, {3, 0, 46, 30}, {6, 0, 92, 30, 40}, {9, 0, 138, 30, 40}}, true},
        // Faster than any hover-taxi, flagged on the ground for 18 s: in the
        // air all the while.
        {"a helicopter air-taxiing 30 ft up at 39 kt, its reports flagged on the ground for 18 s",
         {{0, 0, 0, 39, 30}, {3, 0, 60, 39}, {6, 0, 120, 39}, {9, 0, 180, 39}, {12, 0, 240, 39}, {15, 0, 300, 39},
          {18, 0, 360, 39}, {21, 0, 420, 39, 30}},
         true},
        // Its field read 0: it goes on at the pace its way shows.
        {"a helicopter air-taxiing 30 ft up at 39 kt, one report flagged on the ground, its field 0",
         {{0, 0, 0, 39, 30}, {3, 0, 60, 0}, {6, 0, 120, 39, 30}, {9, 0, 180, 39, 30}}, true, 35.0},
        // Its field stale, 0 or held from its climb-out, amid an air-taxi's
        // reports flagged on the ground: its way from the report in the air
        // before tells, whether the aircraft, 30 s behind, still stands
        // where its stream lifted off, or the stream flies too fast for a
        // hover-taxi already.
        {"a helicopter air-taxiing 20 ft up at 28 kt, the next report flagged on the ground, its field 0",
         {{0, 0, 0, 28, 20}, {6, 0, 100, 0}, {10, 0, 165, 32}, {12, 0, 197, 32, 20}}, false, 30.0},
        {"a helicopter air-taxiing off 20 ft up at 19 kt, the next report flagged on the ground, its field 7 kt",
         {{0, 0, 0, 19, 20}, {6, 0, 95, 7}, {9, 0, 146, 32, 20}, {15, 0, 246, 32}}, false, 30.0},
        {"a helicopter air-taxiing 13 ft up at 40 kt, the next reports flagged on the ground, the first's field 0",
         {{0, 0, 0, 40, 13}, {6, 0, 123, 0}, {10, 0, 197, 40}, {13, 0, 256, 40}, {16, 0, 315, 40}}, true, 35.0},
        // Its stream's tells: the aircraft, 30 s behind, is still on the
        // ground where the stream lifted off.
        {"the same, the aircraft still on the ground where its stream lifted off",
         {{0, 0, 0, 30, 40}, {3, 0, 46, 30}, {6, 0, 92, 30, 40}, {9, 0, 138, 30, 40}}},
    };
    for (const auto& c : liftOffs) {
        SCOPED_TRACE(c.name);
        g_liveAcs.clear();
        const std::vector<Settled> settled = run("EC35", c.reports, 140.0, !c.inTheAir);
        ASSERT_EQ(settled[1].verdict, Verdict::taken);
        EXPECT_TRUE(settled[1].airborne);
        EXPECT_GE(settled[1].kt, c.leastKt);
    }
    g_liveAcs.clear();
    {
        // A report flagged on the ground 250 m off the way of a helicopter
        // air-taxiing 57 ft up at 38 kt, farther than its pace gets it, the
        // next report in the air on its way: a jump, not one low in the air.
        SCOPED_TRACE("a helicopter air-taxiing at 38 kt, a report on the ground 250 m off its way");
        const std::vector<Settled> settled = run(
            "EC35", {{0, 0, 0, 38, 57}, {6, 0, 118, 38, 57}, {12, -245, 10, 0.6}, {15, 0, 290, 38, 57}, {21, 0, 408, 38, 57}},
            60.0, false);
        EXPECT_EQ(settled[2].verdict, Verdict::dropped);
        EXPECT_EQ(settled[3].verdict, Verdict::taken);
    }
    g_liveAcs.clear();
    {
        // Nor is a report flagged on the ground 230 m back behind it, within
        // the reach of its pace: its way there, a stray's, tells nothing of a
        // stale field, and the aircraft does not fly back to it.
        SCOPED_TRACE("a helicopter air-taxiing at 28 kt, a report on the ground 230 m back behind it");
        const std::vector<Settled> settled = run(
            "EC35", {{0, 0, 0, 28, 43}, {6, 0, 86, 28, 43}, {12, 0, 171, 28, 43}, {24, 29, -60, 0.6}, {31.5, -2, 233, 0}},
            60.0, false);
        EXPECT_FALSE(settled[3].verdict == Verdict::taken && settled[3].airborne);
    }
    g_liveAcs.clear();
    {
        SCOPED_TRACE("a helicopter hover-taxiing a few feet up");
        const std::vector<Settled> settled =
            run("EC35", {{0, 0, 0, 0}, {6, 0, 10, 12, 5}, {9, 0, 28, 12, 6}, {12, 0, 46, 12, 5}, {15, 0, 64, 12}}, 40.0);
        ASSERT_EQ(verdicts(settled), "TTTTT");
        EXPECT_FALSE(settled[1].airborne) << "on the ground as far as the motion goes";
        EXPECT_FALSE(settled[2].airborne);
    }
}

// An aircraft not yet created whose only report is out of reach of the
// reports after it starts from those where they bear each other out for 8 s
// or more (the first report heard was a stray); reports at a spot for less
// are a spot the stream dwells at, and dropped.
TEST_F(ReportGate, AnAircraftNotYetCreatedStartsFromTheReportsThatBearEachOtherOut) {
    struct Case {
        const char* name;
        std::vector<Report> reports;  // the first, the only one taken; then the others
        bool startsAgain;             // from the second
        // The report taken last (its index), where it matters.
        std::optional<std::size_t> newestTaken = std::nullopt;
    };
    const Case cases[] = {
        {"a stray first, then three at rest 102 m away over 23 s", {{0, 76, -304, 0}, {6, 0, -236, 0}, {15, 0, -236, 0},
                                                                      {28, 3, -238, 0}}, true},
        // A stray first, 300 m off, then a taxi at 8 kt whose second report
        // comes 5 s after its first and the third 9 s after that: the first
        // waits past its time for the report 8 s on that bears it out, and
        // the aircraft starts from it.
        {"a stray first, then a taxi whose reports come 5 s and 9 s apart",
         {{0, 0, 300, 0}, {6, 0, 0, 8}, {11, 0, -21, 8}, {20, 0, -58, 8}}, true},
        {"a spot dwelt at for 5 s, then back", {{0, 0, 0, 0}, {3, 0, 120, 0}, {8, 2, 121, 0}, {11, 0, 1, 0}}, false},
        // A taxi moving off from its first report, its fields lagging (8 kt
        // while the positions show 12-15 kt): 120 m on 16 s later, out of
        // the reach of the fields, then on along the same line at about that
        // pace. The reports after the second go on from it for 8 s, yet they
        // run on from the first: it is where the taxi started, no stray, and
        // the second waits for the report after the run rather than starting
        // the aircraft afresh.
        {"a taxi moving off from its first report along a line, its fields lagging",
         {{0, 0, 0, 0}, {16, 0, 120, 8}, {20.5, 0, 147, 8}, {24.5, 0, 171, 8}, {27, 0, 186, 9}, {31, 0, 212, 10}},
         false},
        // Two reports and then nothing, both at 0 kt: 95 m in 10 s is a
        // taxi's pace, and the aircraft is created to make it; 130 m is
        // faster than a light aircraft taxies, and the stray goes.
        {"at rest, then 95 m on 10 s later, nothing after", {{0, 0, 0, 0}, {10, 0, -95, 0}}, false, 1},
        {"at rest, then 130 m on 10 s later, nothing after", {{0, 0, 0, 0}, {10, 0, -130, 0}}, false, 0},
        // Across a pause of the feed the way was not heard: no move shown.
        {"at rest, then 200 m on 25 s later, nothing after", {{0, 0, 0, 0}, {25, 0, -200, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_liveAcs.clear();
        constexpr std::int32_t kStart = 100000;
        LiveAc& aircraft = place("C172", AcPhase::birth, {engine_test::kFieldLat, engine_test::kFieldLon}, 90.0);
        aircraft.lifeState = AcLifeState::buffer;
        PosSample first = sampleOf(c.reports.front());
        first.streamTick = first.dueTick = kStart + 3000;
        aircraft.samples.assign(1, first);
        aircraft.reportGate.taken.assign(1, first);
        aircraft.reportGate.lastHeardTick = first.streamTick;
        std::size_t next = 1;
        for (std::int32_t tick = kStart; tick <= kStart + 6000; ++tick) {
            while (next < c.reports.size() && kStart + static_cast<std::int32_t>(c.reports[next].t * 100.0) == tick) {
                PosSample s = sampleOf(c.reports[next++]);
                s.streamTick = s.dueTick = tick + 3000;
                gf_queueReport(aircraft, s, tick);
            }
            gf_settleReports(aircraft, tick, false);
        }
        ASSERT_FALSE(aircraft.samples.empty());
        if (c.newestTaken) {
            const PosSample newest = sampleOf(c.reports[*c.newestTaken]);
            EXPECT_NEAR(gf_distanceNm(gf_samplePoint(aircraft.reportGate.taken.back()), gf_samplePoint(newest)) *
                            kMetersPerNm,
                        0.0, 0.01);
        }
        const PosSample expected = sampleOf(c.reports[c.startsAgain ? 1 : 0]);
        EXPECT_NEAR(gf_distanceNm({aircraft.samples.front().lat, aircraft.samples.front().lon}, {expected.lat, expected.lon}) *
                        kMetersPerNm,
                    0.0, 0.01);
    }
}

}  // namespace
