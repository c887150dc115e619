#pragma once

// Asks once for the highest priority that helps a measurement: the lowest nice value the
// process may take (-20 with the right to it), in the normal scheduling class. A real-time
// class is left on purpose, and one inherited from the parent is given up: Linux throttles a
// busy real-time thread for a share of every second (sched_rt_runtime_us), which would
// suspend a kernel in the middle of its timing. Every answer is ignored; without the rights
// the program runs at whatever it has.
void raisePriority();
