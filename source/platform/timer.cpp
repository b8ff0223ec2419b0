// The tick counters and the window callbacks run on the library's threads;
// they only touch atomics, everything that follows runs on the main thread.
#include "platform/timer.h"

#include "platform/clock.h"

#include <allegro.h>
#include <csignal>
#include <cstring>
#include <initializer_list>

std::atomic<int> cycle_count{0};
std::atomic<int> frame_count{0};
std::atomic<int> logic_count{0};
std::atomic<int> fps{0};
std::atomic<int> lps{0};
std::atomic<int> hasFocus{1};
std::atomic<int> closeButtonClicked{0};
std::atomic<int> closeSignalled{0};
std::atomic<int> signalsAnswered{0};

int lastFocus = 1;

void cycle_counter() { cycle_count++; }
END_OF_FUNCTION(cycle_counter)

void fps_counter()
{
    fps = frame_count.load();
    frame_count = 0;
    lps = logic_count.load();
    logic_count = 0;
}
END_OF_FUNCTION(fps_counter)

int install_timers()
{
    install_timer();
    LOCK_FUNCTION(fps_counter);
    LOCK_FUNCTION(cycle_counter);
    install_int(fps_counter, 1000);
    fps = 0;
    frame_count = 0;
    cycle_count = 0;
    install_int(cycle_counter, 20);
    return -1;
}

void switchedFromProgram() { hasFocus = 0; }
void switchedToProgram() { hasFocus = 1; }
void clickedCloseButton() { closeButtonClicked = 1; }

// Only lock-free flags: every loop that answers the close button ends the game, and the
// sender may kill soon after, so the saves come before the credits.
static void close_signal(int)
{
    closeSignalled++;
    closeButtonClicked = 1;
}

int signal_unanswered() { return closeSignalled.load() > signalsAnswered.load(); }

void answer_close()
{
    closeButtonClicked = 0;
    signalsAnswered = closeSignalled.load();
}

void install_close_signals()
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now;
        // started with it ignored (nohup, a background job): it stays ignored
        if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = close_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, nullptr);
    }
}

void wait_for_tick()
{
    between_passes(true);
    while (cycle_count.load() == 0) {
        rest(2);
        between_passes(false);
    }
}
