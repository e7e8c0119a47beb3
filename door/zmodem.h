// Saves sent to the caller by ZMODEM: the article is written to a private temporary file, which
// lrzsz's sz sends over the caller's line (its bytes relayed through the telnet layer when the
// line speaks telnet) and which is removed after, whatever came of it.
#pragma once

#include <chrono>
#include <string>

#include "door/caller_line.h"
#include "door/door_device.h"
#include "saving/save_file.h"

class ZmodemCourier : public SaveCourier {
public:
    // `answer_wait`: how long the caller's client has to answer before the save fails.
    ZmodemCourier(CallerLine& line, DoorDevice& device,
                  std::chrono::milliseconds answer_wait = std::chrono::seconds(5));
    // A caller who hangs up mid-transfer ends the door through here too.
    ~ZmodemCourier() override { remove_staged(); }
    ZmodemCourier(const ZmodemCourier&) = delete;
    ZmodemCourier& operator=(const ZmodemCourier&) = delete;

    // Writes `bytes` as `name` in a directory of its own that only this process may enter,
    // sends that file, and removes both, whatever came of it.
    bool deliver(const std::string& name, std::string_view bytes) override;

private:
    bool stage(const std::string& name, std::string_view bytes);
    bool send_file();
    // Reads the caller's bytes the transfer left on the line, until it has been quiet a moment
    // and the client has had time to go back to being a terminal.
    void drain_line();
    void remove_staged();

    CallerLine& line_;
    DoorDevice& device_;
    std::chrono::milliseconds answer_wait_;
    std::string directory_, file_;
};
