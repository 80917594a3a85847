// The settings page.
#pragma once

void SET_Reset();
