// What the browser host asks of its page (page_calls.js). The three waiting calls
// suspend the program, unwinding it to the browser's event loop, until the page
// wakes it; page_program_ended never wakes it.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The shown screen has changed: the page is to draw a frame.
void page_screen_changed();
// Returns once the page has queued a key or a break request (or spuriously).
void page_wait_key();
void page_sleep(unsigned ms);
void page_program_ended(int exitCode);

// A square wave of that height (a share of full scale), as the window sounds it.
void page_start_tone(double hz, double level);
void page_stop_tone();
// The PC's beep for character 7; the program goes on meanwhile.
void page_bell(double hz, unsigned ms, double level);

// Whether the page's file store takes a file of that UTF-8 name (1) or refuses it (0).
int page_create_file(const char* name, std::size_t nameLength);
// Offers a finished file for download under its UTF-8 name.
void page_offer_file(const char* name, std::size_t nameLength, const std::uint8_t* bytes, std::size_t byteCount);
void page_standard_output(const char* text, std::size_t length);
}
