/*
 * Reshapes a timestamp by position: characters 0-9 hold the date, 11-18 the time.
 */
#include "common/Timestamp.h"

std::string readableTimestamp(const std::string& timestamp) {
    if (timestamp.size() != 20 || timestamp[10] != 'T' || timestamp.back() != 'Z') return timestamp;
    return timestamp.substr(0, 10) + ' ' + timestamp.substr(11, 8) + " UTC";
}
