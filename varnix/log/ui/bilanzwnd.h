#pragma once
// The window "Bilanz": freed and occupied space per fixed drive, with details,
// reset and sorting. Modal.
namespace vx {

void ShowBilanz();

}  // namespace vx
