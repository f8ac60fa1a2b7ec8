/*
 * Runs one tick of the traffic engine: AI-object events first, then each live aircraft's update by
 * its life state, then the pacing of create and remove requests, the intake of stream records, one
 * spawn and the periodic range requests. All of them share g_liveAcs, the request queues and
 * g_tick, which lf_handleAddingStack raises only as its last step, so every step of a tick reads
 * the same tick value. A record is erased only after the whole update pass, and only through
 * eraseNow or eraseDropped, so no step removes an aircraft while the others still iterate. Ticks
 * are counted at 100 a second, as the give-up log's division shows.
 */
#include "traffic/adding_stack.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <mutex>

#include "foundation/log.h"
#include "settings/settings.h"
#include "simlink/request_queues.h"
#include "traffic/ac_texts.h"
#include "traffic/air_motion.h"
#include "traffic/engine_jobs.h"
#include "traffic/engine_services.h"
#include "traffic/park_airport.h"
#include "traffic/removal.h"
#include "traffic/spawn.h"
#include "traffic/state.h"
#include "traffic/static_decision.h"
#include "traffic/tick_motion.h"

namespace {
// At most two records are taken from the adding stack per tick; any others wait for later ticks.
constexpr int kRecordsPerTick = 2;
// A created object normally shows up in an answer about the aircraft within
// the radius in a second or two; one created at the edge of the range may
// never do.
constexpr std::int32_t kUnmatchedCreationTicks = 6000;
// Degrees per radian: the aircraft keeps pitch, bank and heading in radians, while the create
// request takes degrees.
constexpr double kRadToDegree = 57.29577951308232;

std::int32_t currentTick() { return g_tick.load(std::memory_order_relaxed); }

// Builds the create request from where the aircraft is now; it counts as on the ground only when
// its front sample is not airborne, so with no samples it is created in the air, at airspeed 0.
SpawnRequest spawnRequestOf(const LiveAc& aircraft) {
    SpawnRequest request;
    request.position.lat = aircraft.lat;
    request.position.lon = aircraft.lon;
    request.position.altitudeFt = aircraft.altitudeFt;
    request.position.pitchDeg = aircraft.pitch * kRadToDegree;
    request.position.bankDeg = aircraft.bank * kRadToDegree;
    request.position.headingDeg = aircraft.heading * kRadToDegree;
    request.position.onGround = !aircraft.samples.empty() && !aircraft.samples.front().airborne ? 1 : 0;
    request.position.airspeed = 0;
    request.callsign = aircraft.callsign;
    request.liveryTitle = aircraft.liveryTitle;
    request.hexId = aircraft.hexId;
    return request;
}

// Turns the last pending spawn into a create request.
void lf_queueNextSpawn() {
    // Takes the newest pending hex id first; it is popped even when its aircraft has gone or is
    // refused, so each pending id is tried only once.
    if (g_pendingSpawnHexIds.empty()) return;
    const std::uint32_t hexId = g_pendingSpawnHexIds.back();
    g_pendingSpawnHexIds.pop_back();
    const auto aircraft = std::find_if(g_liveAcs.begin(), g_liveAcs.end(),
                                       [hexId](const LiveAc& ac) { return ac.hexId == hexId; });
    if (aircraft == g_liveAcs.end()) return;
    if (aircraft->callsign.empty()) {
        gf_logMarked(fmt::format("{} {} objectid = 0?", "lf_handleAddingStack", gf_acText(*aircraft)));
        return;
    }
    g_liveCreateQueue.push_back(spawnRequestOf(*aircraft));
}

// The serials of the live creations, in the order they leave the engine; 0 is none.
std::uint32_t nextCreateSerial() {
    // Skips 0 when the counter wraps, so 0 keeps meaning none: after 4294967295 the next serial is
    // 1.
    static std::uint32_t last = 0;
    if (++last == 0) ++last;
    return last;
}

// From now on the aircraft waits for the simulator's object: the answer to
// this very request, known by its serial.
void noteCreateSent(SpawnRequest& request, std::int32_t tick) {
    // The serial is stamped on the request before it is handed on, and only records in adding2sim
    // with that hex id take the tick and serial.
    request.createSerial = nextCreateSerial();
    for (LiveAc& aircraft : g_liveAcs) {
        if (aircraft.hexId != request.hexId || aircraft.lifeState != AcLifeState::adding2sim) continue;
        aircraft.createSentTick = tick;
        aircraft.createSerial = request.createSerial;
    }
}

void lf_takeAddingStack() {
    // The lock is held through the dispatch as well, and records leave from the front, in the
    // order they arrived.
    const std::lock_guard lock(g_addingStackMutex);
    for (int k = 0; k < kRecordsPerTick && !g_addingStack.empty(); ++k) {
        lf_dispatchStreamRecord(g_addingStack.front());
        g_addingStack.pop_front();
    }
}

void lf_updateLiveAcs() {
    bool erase = false;
    // Erasing waits until every record has been updated, so the index loop never runs over a
    // vector that is shrinking; erase_if uses the same test as eraseFlags.
    for (std::size_t k = 0; k < g_liveAcs.size(); ++k)
        if (updateLiveAc(g_liveAcs[k])) erase = true;
    if (erase) std::erase_if(g_liveAcs, [](const LiveAc& ac) { return ac.eraseNow != 0 || ac.eraseDropped != 0; });
}

bool eraseFlags(const LiveAc& aircraft) { return aircraft.eraseNow != 0 || aircraft.eraseDropped != 0; }

void lf_logStreamEmpty(const LiveAc& aircraft) {
    gf_logMarked(fmt::format("{} stream empty ? {}, hexid:{}, objectid:{}, alt:{:.0f} ft, lalo:{}, TAS:{:.0f}",
                             "updateLiveAc", gf_acText(aircraft), aircraft.hexId, aircraft.objectId,
                             aircraft.altitudeFt, fmt::format("{:.6f},{:.6f}", aircraft.lat, aircraft.lon),
                             aircraft.trueAirspeedKt));
}

// A creation the simulator has not shown within the limit is given up: the
// record goes and frees its place; should the object turn up later, the
// event handling removes it.
void lf_giveUpUnmatchedCreation(LiveAc& aircraft) {
    // Waits only while createSentTick is not negative and no objectId has been assigned. A create
    // sent at tick 1200 is given up from tick 7200, and the log shows 60 s.
    if (aircraft.createSentTick < 0 || aircraft.objectId != 0) return;
    const std::int32_t waited = currentTick() - aircraft.createSentTick;
    if (waited < kUnmatchedCreationTicks) return;
    gf_log(fmt::format("{} not seen in the simulator {} s after its creation: given up", gf_acText(aircraft),
                       waited / 100));
    aircraft.eraseNow = 1;
}

// The record of an aircraft whose update failed goes now; its object must
// not stay frozen in the simulator, nor its stand blocked, for the session.
void lf_dropFailedAc(LiveAc& aircraft) {
    // eraseNow is set even when the removal or the stand release throws, so the record still goes.
    try {
        removeAircraftFromSim(aircraft);
        gf_setStandTaken(aircraft.standId, 0);
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("{}: {} {}", "updateLiveAc", e.what(), gf_acText(aircraft)));
    }
    aircraft.eraseNow = 1;
}

void lf_updateActiveAc(LiveAc& aircraft) {
    // An active aircraft with no samples left is logged and removed from the simulator.
    if (aircraft.samples.empty()) {
        lf_logStreamEmpty(aircraft);
        removeAircraftFromSim(aircraft);
        return;
    }
    // Moves on only once the front sample falls due. nextPosMain may empty the queue, so it is
    // checked again; 1200 fpm becomes 20 ft/s.
    if (currentTick() >= aircraft.samples.front().dueTick) {
        nextPosMain(aircraft);
        aircraft.verticalSpeedFts = aircraft.verticalSpeedFpm / 60.0;
        const bool stationary = !aircraft.samples.empty() && aircraft.samples.front().stationary;
        aircraft.trueAirspeedKt = stationary ? 0.0 : aircraft.targetTas;
    }
    // nextPosMain may move the aircraft out of active, and then nothing more is done this tick.
    if (aircraft.lifeState != AcLifeState::active) return;
    // Standing, it stays put; on its stand it still brings its nose round,
    // and a helicopter hovering still climbs or sinks.
    const bool hovering = aircraft.sizeCategory == SizeCategory::Rotorcraft && aircraft.groundMode == 0;
    if (!aircraft.samples.empty() &&
        (!aircraft.samples.front().stationary || aircraft.phase == AcPhase::parking || hovering))
        lf_followCurve(aircraft);
    else
        aircraft.stood = 1;
    // Only an aircraft with a simulator object sends its position; without one it is logged and
    // removed.
    if (aircraft.objectId != 0) {
        g_posUpdates.write().push_back({aircraft.lat, aircraft.lon, aircraft.pitch, aircraft.bank, aircraft.heading,
                                        aircraft.altitudeFt, aircraft.verticalSpeedFts, aircraft.trueAirspeedKt,
                                        aircraft.objectId});
        return;
    }
    gf_logMarked(fmt::format("{} objectid=0? hexid: {},cs:{}, reg:{}, aimo:{} sz:{}", "updateLiveAc", aircraft.hexId,
                             aircraft.callsign, aircraft.registration, gf_modelKeyText(aircraft.modelKey),
                             aircraft.samples.size()));
    removeAircraftFromSim(aircraft);
}
}  // namespace

// The updates write position blocks that gf_swapPosUpdates hands over later in the same tick;
// g_tick is raised last.
void lf_handleAddingStack() {
    gf_handleAcEvents();
    lf_updateLiveAcs();
    gf_swapPosUpdates();
    lf_paceSimRequests();
    lf_takeAddingStack();
    lf_queueNextSpawn();
    lf_requestAcWithinRange();
    g_tick.fetch_add(1, std::memory_order_relaxed);
}

bool updateLiveAc(LiveAc& aircraft) {
    // A record flagged before this update is not updated at all.
    if (eraseFlags(aircraft)) return true;  // flagged since its last update: it goes now
    try {
        // Each of the three handled states passes the settled reports first. The active case
        // checks its state again, because passing reports can change it; every other state is left
        // as it is.
        switch (aircraft.lifeState) {
            case AcLifeState::buffer:
                lf_passSettledReports(aircraft);
                lf_stepBufferedAc(aircraft);
                break;
            case AcLifeState::active:
                lf_passSettledReports(aircraft);
                if (aircraft.lifeState == AcLifeState::active) lf_updateActiveAc(aircraft);
                break;
            case AcLifeState::adding2sim:
                lf_passSettledReports(aircraft);
                lf_giveUpUnmatchedCreation(aircraft);
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("{}: {} {}, sz:{}, fs:{}, st:{}", "updateLiveAc", e.what(), gf_acText(aircraft),
                                 aircraft.samples.size(), gf_phaseName(aircraft.phase),
                                 gf_lifeStateName(aircraft.lifeState)));
        lf_dropFailedAc(aircraft);
    }
    // The flags are read again so that a record flagged during this update is erased in the same
    // tick.
    return eraseFlags(aircraft);
}

void lf_paceSimRequests() {
    const std::int32_t tick = currentTick();
    // At tick 100, one removal and one creation are both released; at tick 110, only a removal.
    if (tick % 10 == 0 && !g_removeQueue.empty()) {
        gf_queueRemoveAc(g_removeQueue.front());
        g_removeQueue.pop_front();
    }
    if (tick % 50 != 0) return;
    // A live creation takes the whole slot: in that tick the static queue waits and lf_detcs is
    // not called.
    if (!g_liveCreateQueue.empty()) {
        noteCreateSent(g_liveCreateQueue.front(), tick);
        gf_queueCreateAc(g_liveCreateQueue.front());
        g_liveCreateQueue.pop_front();
        return;
    }
    if (!g_staticCreateQueue.empty()) {
        gf_queueCreateAc(g_staticCreateQueue.front());
        g_staticCreateQueue.pop_front();
    }
    if (!g_staticSlots.empty()) lf_detcs();
}

void lf_requestAcWithinRange() {
    const std::int32_t tick = currentTick();
    // A touch-down clears g_fastRangeRequests, which brings the period back to 100 ticks. No range
    // request is sent while g_simError is set.
    const std::int32_t period = g_fastRangeRequests != 0 ? 20 : 100;
    if (tick % period == 0 && !g_simError.load())
        g_engineServices.requestAcWithinRange(static_cast<std::uint32_t>(g_rangeMeters.load()));
    if (tick % 100 != 0) return;
    g_engineServices.sendRtAreaRequest();
    g_userRef = g_engineServices.requestUserPosition();
}

