// The way a taxiing aircraft goes read from a stretch of its stream longer
// than the feed's noise: the samples queued between the stretch's ends pulled
// onto the line between them, in order along it; a corner beyond the noise
// left as it is.
#include "traffic/taxi_stretch.h"

#include <gtest/gtest.h>

#include <vector>

#include "ground_fixture.h"
#include "traffic/motion_math.h"

namespace {

using ground_test::GroundTest;
using ground_test::moved;
using ground_test::metresBetween;

class TaxiStretch : public GroundTest {};

// Samples east along a line from the aircraft, each a metre pair (along,
// aside to the north), the newest last.
TEST_F(TaxiStretch, TheSamplesBetweenAStretchsEndsLieOnTheLineBetweenThem) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> samples;  // m east (along), m north (aside); the first is the front
        double kt;
        std::vector<std::pair<double, double>> expected;  // where each lies after
        AcPhase phase = AcPhase::taxi;
    };
    const Case cases[] = {
        {"a queue creeping east, its reports 2 m aside: onto the line",
         {{0, 0}, {4, 2}, {8, -2}, {12, 0}}, 2.0, {{0, 0}, {4, 0}, {8, 0}, {12, 0}}},
        {"a report back against the way: where the one before it is",
         {{0, 0}, {6, 1}, {3, -1}, {14, 0}}, 2.0, {{0, 0}, {6, 0}, {6, 0}, {14, 0}}},
        {"a corner 7 m off the line: left as it is",
         {{0, 0}, {8, 0}, {16, 0}, {16, 16}}, 2.0, {{0, 0}, {8, 0}, {16, 0}, {16, 16}}},
        {"the newest less than a stretch from the rest: nothing moves",
         {{0, 0}, {3, 2}, {6, -2}}, 2.0, {{0, 0}, {3, 2}, {6, -2}}},
        {"faster than a slow taxi: the reports lie apart enough",
         {{0, 0}, {20, 3}, {40, -3}, {60, 0}}, 22.0, {{0, 0}, {20, 3}, {40, -3}, {60, 0}}},
        {"driving onto a stand: its own way",
         {{0, 0}, {4, 2}, {8, -2}, {12, 0}}, 2.0, {{0, 0}, {4, 2}, {8, -2}, {12, 0}}, AcPhase::parking},
    };
    const GeoPoint origin = taxiway(1);
    const auto at = [&](double east, double north) { return moved(moved(origin, 90.0, east), 0.0, north); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_liveAcs.clear();
        LiveAc& aircraft = place("B738", c.phase, origin, 90.0);
        aircraft.samples.clear();
        std::int32_t tick = 10000;
        for (const auto& [east, north] : c.samples) {
            PosSample s = ground_test::sampleAt(at(east, north), c.kt, tick);
            s.streamTick = tick;
            aircraft.samples.push_back(s);
            tick += 300;
        }
        gf_smoothTheTaxiStretch(aircraft);
        ASSERT_EQ(aircraft.samples.size(), c.expected.size());
        for (std::size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_LT(metresBetween(gf_samplePoint(aircraft.samples[k]), at(c.expected[k].first, c.expected[k].second)),
                      0.05)
                << "sample " << k;
    }
}

}  // namespace
