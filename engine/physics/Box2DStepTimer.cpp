// Box2DStepTimer: the members of Box2D's b2Timer, compiled into quillo_box2d in
// place of Box2D's own b2_timer.cpp (cmake/Box2D.cmake). b2World::Step, its
// solver and every island time their phases with b2Timer objects only to fill
// the step profile (b2World::GetProfile), and the engine never reads that
// profile: Box2D's timers read the clock (gettimeofday) several times a step,
// a tenth of the host's tick. These read no clock and say that no time has
// passed, so the profile holds zeros; nothing else in a step changes.
// Depends on: Box2D's b2_timer.h, from the same source tree as the library.
// Threads and lifetime: no state; a timer's fields are left unset, as nothing
// reads them.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
