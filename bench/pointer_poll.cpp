// The activity monitor's effect done the literal way, for bench/monitor_idle
// to compare with: a position query every 50 ms, forever.
#include <xcb/xcb.h>

#include <cstdlib>
#include <ctime>

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const timespec period{0, 50 * 1000 * 1000};
    for (;;) {
        std::free(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
        if (xcb_connection_has_error(c)) return 1;
        nanosleep(&period, nullptr);
    }
}
