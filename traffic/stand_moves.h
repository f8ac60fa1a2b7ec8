// Reaching and leaving a stand: the samples of a push-back and of a
// pull-out, the arrival of an aircraft that drove onto its stand, and the
// cargo learning of the stand it stands on. Traffic thread.
#pragma once

#include "traffic/aircraft_records.h"

// How far (m) the feed's reports wander about where a push that follows them
// aims: a report's aim this near the aim moves it nowhere, and the aircraft
// this near its aim goes on along its tail only.
inline constexpr double kPushAimNoiseM = 6.0;

// The aircraft stands on its stand (cargo learning of the stand).
void lf_placeAtStand(LiveAc& aircraft);
// An aircraft driving to its stand has run out of samples.
void lf_towedParks(LiveAc& aircraft);
// A parked aircraft leaves backwards. Where its stream's reports show the
// push (heard falling due from now on), it follows them: tail first towards
// the newest, at the stream's pace (catching it up where it is behind).
// Else (a pause of the feed hid the push, say) straight back 2.5 stand
// radii, then (when the stream tells the side) a quarter turn.
void lf_startPushBack(LiveAc& aircraft);
// A report heard while the aircraft's push follows its stream: the push
// aims for it now (the offset between where the aircraft and its stream
// stood taken up as the stream goes back, never farther off the stream's
// tail than a push goes), or ends at the aim it has where the report shows
// the stream standing about it with its nose come round, or gone on off
// the tail's side, beyond a push's reach or faster than a tug pushes.
void lf_followThePush(LiveAc& aircraft, const PosSample& heard);
// A pushed-back aircraft whose push followed its stream and ended at its
// aim for want of a report that moved it on (the feed fell quiet) resumes
// it on a report that does. False where the report does not.
bool lf_resumeThePush(LiveAc& aircraft, const PosSample& heard);
bool lf_pushWaitsForItsStream(LiveAc& aircraft);
// A pushing aircraft whose stream shows its nose come round at the end of
// its push (a report's heading field) pushes no farther back from the stand
// than that report lies (its own push runs a length of its own).
void lf_pushNoFartherThan(LiveAc& aircraft, const PosSample& heard);
// A pushed-back aircraft whose stream shows its nose come round at the end
// of its push (the heading field of a report heard) turns so too, its tail
// going on round to the side: a push once more, a quarter turn or so. False
// where the report shows no such turn, or the push turned already.
bool lf_turnAtThePushsEnd(LiveAc& aircraft, const PosSample& heard);
// A parked aircraft leaves forwards: two of its radii ahead of the stand.
void lf_pullOut(LiveAc& aircraft);
// A helicopter leaves its pad as its stream does, hover-taxiing or lifting
// off with the stream's samples: it needs no room to pull out or push back.
void lf_offThePad(LiveAc& aircraft);
