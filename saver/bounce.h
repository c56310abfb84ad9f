// The move that several animations make: a point goes on by its velocity and,
// past a limit, is put back on it with that velocity reversed. The limits are
// tested in this order: left, bottom, right, top.
#pragma once

namespace quillo {

struct BounceLimits {
    int left;
    int bottom;
    int right;
    int top;
};

inline void moveAndBounce(int& x, int& y, int& vx, int& vy, const BounceLimits& limits) {
    x += vx;
    y += vy;
    if (x < limits.left) {
        x = limits.left;
        vx = -vx;
    }
    if (y < limits.bottom) {
        y = limits.bottom;
        vy = -vy;
    }
    if (x > limits.right) {
        x = limits.right;
        vx = -vx;
    }
    if (y > limits.top) {
        y = limits.top;
        vy = -vy;
    }
}

}  // namespace quillo
