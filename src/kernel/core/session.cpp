#include "kernel/core/session.h"

T_Session gSession;
