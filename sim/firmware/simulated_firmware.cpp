/*
 * Moves the board in first, so the platform data and the handler are built from that stored copy.
 */
#include "sim/firmware/simulated_firmware.h"

namespace sim {

SimulatedFirmware::SimulatedFirmware(Platform &platform, Board board)
    : board_(std::move(board)), data_(platform, board_), handler_(board_) {}

}  // namespace sim
