// The circle constants every module uses, from the services under them all
// (render's maths, the sound layer's volume curve, the pages and the skin).
#pragma once

constexpr float MATH_PI = 3.14159265f;
constexpr float MATH_TWO_PI = 6.2831855f;
