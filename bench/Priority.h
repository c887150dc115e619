#pragma once

// Asks once for the highest priority the system grants: the lowest nice value the process may
// take, then real-time FIFO scheduling at its top priority for the calling thread. Every
// answer is ignored; without the rights the program runs at whatever it has.
void raisePriority();
