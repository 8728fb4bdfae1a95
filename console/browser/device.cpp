// The browser device: the page's script draws the frames on a canvas, queues
// the keys and keeps the tick counter; this file only hands frames over and
// asks for keys. A wait returns to the browser (the page must stay alive
// while the game waits), so every wait is an awaited promise: while the
// player thinks, no script of ours runs at all.

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>

#include "console/browser/page_protocol.hpp"
#include "console/device.hpp"

namespace kavelmir {

namespace {

// A key as the page hands it over (page_protocol.hpp).
Key keyFrom(int code) {
    if (code < 0) {
        return keys::none;
    }
    if (code >= page::kScanKeyBase) {
        return Key::scan(static_cast<std::uint8_t>(code - page::kScanKeyBase));
    }
    return Key::character(static_cast<char>(code));
}

}  // namespace

// clang-format off
EM_JS(void, kavelmir_page_show, (const std::uint8_t* cells, int size, int row, int column, int visible), {
    Module.kavelmirPage.show(HEAPU8.slice(cells, cells + size), row, column, visible !== 0);
});
EM_JS(int, kavelmir_page_take_key, (), { return Module.kavelmirPage.takeKey(); });
EM_ASYNC_JS(int, kavelmir_page_wait_key, (), { return await Module.kavelmirPage.waitKey(); });
EM_ASYNC_JS(int, kavelmir_page_poll_key, (), { return await Module.kavelmirPage.pollKey(); });
EM_JS(void, kavelmir_page_discard_keys, (), { Module.kavelmirPage.discardKeys(); });
EM_JS(std::uint32_t, kavelmir_page_ticks, (), { return Module.kavelmirPage.ticks() >>> 0; });
EM_ASYNC_JS(void, kavelmir_page_wait_tick, (std::uint32_t seen), { await Module.kavelmirPage.waitTickChange(seen >>> 0); });
EM_JS(void, kavelmir_page_local_time, (int* fields), {
    const now = Module.kavelmirPage.localTime();
    for (let i = 0; i < 7; ++i) {
        HEAP32[(fields >> 2) + i] = now[i];
    }
});
EM_JS(void, kavelmir_page_note_stop, (const char* reason, int size), {
    Module.kavelmirPage.noteStop(UTF8ToString(reason, size));
});
// clang-format on

namespace device {

// The page is the machine: there is nothing to take over or give back, and
// the last frame stays on the canvas. The page always shows the PC's own
// palette, so the palette setting means nothing here.
void open(const DeviceSettings& /*settings*/) {}
void close() {}

void show(const Frame& frame) {
    std::array<std::uint8_t, std::size_t{2} * kScreenRows * kScreenColumns> cells{};
    std::size_t at = 0;
    for (const auto& row : frame.cells) {
        for (const Cell& cell : row) {
            cells[at++] = cell.ch;
            cells[at++] = cell.attr.value;
        }
    }
    kavelmir_page_show(cells.data(), static_cast<int>(cells.size()), frame.cursorRow, frame.cursorColumn,
                       frame.cursorVisible ? 1 : 0);
}

// A poll gives the page a moment (until a key comes or at most a tick) so
// that a loop of polls never freezes the tab.
Key pollKey() {
    const int waiting = kavelmir_page_take_key();
    return keyFrom(waiting != page::kNoKey ? waiting : kavelmir_page_poll_key());
}

Key waitForKey() { return keyFrom(kavelmir_page_wait_key()); }

void discardKeys() { kavelmir_page_discard_keys(); }

void noteStopReason(std::string_view reason) {
    kavelmir_page_note_stop(reason.data(), static_cast<int>(reason.size()));
}

std::uint32_t ticks() { return kavelmir_page_ticks(); }

void waitForTickChange(std::uint32_t seen) { kavelmir_page_wait_tick(seen); }

LocalTime localTime() {
    std::array<int, 7> fields{};
    kavelmir_page_local_time(fields.data());
    return LocalTime{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

}  // namespace device

}  // namespace kavelmir
