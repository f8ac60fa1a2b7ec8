// Parking an arriving live aircraft on a stand of the park airport: the
// search near the end of its stream, the occupant and the neighbours that
// make way, and the two samples that drive it onto the stand. The same
// occupant rules serve the spawn of an aircraft born on a stand. Traffic
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "airports/stands.h"
#include "foundation/geodesy.h"
#include "traffic/aircraft_records.h"

// The search radii around the end of the stream: narrow for a stand the
// aircraft stands on all but, wide for one its stream comes to rest beside
// (searched as the aircraft comes to that rest, or holds there).
inline constexpr double kParkNarrowSearchNm = 0.010799136069114472;  // 20 m
inline constexpr double kParkWideSearchNm = 0.029697624190064796;    // 55 m
// Parked from where its stream stood quiet, the aircraft is on the stand
// within this long of its stream's last report.
inline constexpr std::int32_t kOnStandAfterQuietTicks = 17000;

// The aircraft's stand becomes this one (position, heading, id, cargo flag).
void gf_takeStand(LiveAc& aircraft, const Stand& stand);
// Looks for a free stand near where the stream rests (none: the last queued
// sample) and, when one suits, clears it and drives the aircraft onto it
// (phase parking); `onStandBy`: the tick it is to be on the stand by, its
// stream having stood quiet beside it (see drive2Stand; 0: none).
void try2Park(LiveAc& aircraft, bool wide, std::optional<GeoPoint> restsAt = std::nullopt, std::int32_t onStandBy = 0);
// Appends the path onto the stand: (where an S onto it turns in,) the stand
// reached at `paceKt` (none: the category's taxi speed), slowing where its
// bends need the nose to come round at the category's rate, then a stop half
// a second later; ends a hold. From where its stream has stood quiet, the
// nose comes round slowly, as a standing aircraft's, where that brings it
// onto the stand by the tick `onStandBy` (0: none).
void drive2Stand(LiveAc& aircraft, double standLat, double standLon, double standHeading, double paceKt = 0.0,
                 std::int32_t onStandBy = 0);
// Creeping onto its stand from where its stream stood quiet, it hears the
// stream still standing there: it is on the stand by `onStandBy` now, so it
// creeps on as slowly as that lets it (its nose no slower than the creep's
// rate), rather than at the haste its first three minutes asked.
void lf_creepOnWhileItStands(LiveAc& aircraft, std::int32_t onStandBy);
// The drive onto the stand as a curve through a point on the stand's axis
// behind it, so the nose comes round onto the axis on the way in: where the
// nose's line meets the axis (the curve leaves along the nose), else half way
// back; none when the aircraft is on the axis already, level with the stand
// or past it. Gives how far the nose turns on the way in (radians).
double lf_curveOntoStand(LiveAc& aircraft, const GeoPoint& stand, double standHeading);
// A departure whose stream comes to rest (heard up to `restTick`) beside a
// free stand waits on the stand's axis, level with where its stream rests:
// its way there goes straight, or bends in onto the axis where the nose's
// line meets it (see drive2Stand).
// False when no stand suits, or the aircraft is too near to bend in.
bool lf_waitOnAStandsAxis(LiveAc& aircraft, const GeoPoint& rests, std::int32_t restTick);
// True when the stand may be used (its occupant, if any, was removed or does not count).
bool lf_standTaken(std::int32_t standId, std::string_view callsign);
// True when the live aircraft on the adjacent stand does not collide with the aircraft on the stand.
bool lf_standsAdjacent(std::int32_t adjacentId, const AcBase& aircraft, const Stand& stand);
// Removes the live aircraft on the adjacent stand when it would collide with the aircraft on the stand.
void lf_removeAdjacentColliding(std::int32_t adjacentId, const LiveAc& aircraft, const Stand& stand);
