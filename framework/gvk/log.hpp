#pragma once
// The framework's log lines (INFO, WARN, ERR with file and line).
#include "avk/log.hpp"
