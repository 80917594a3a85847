// The energy ball: charging at the craft, flight with bounces and block hits,
// the pull home and absorption with its refund.
#pragma once

void BALL_Process();
