#pragma once
// The window "Bilanz": freed and occupied space per fixed drive, with details,
// reset and sorting. Modal.
//
// Controls (bilanzres.h): the explanation, the list with the columns
// "Laufwerk", "Diese Sitzung", "Gesamt", "Sicherungen", "Noch frei" (one row per
// fixed drive and the row "Summen:"), "&Details...", "&Bilanz löschen..." and
// "&OK". "&Details..." needs a selected drive row; "&Bilanz löschen..." works on
// the selected drive row, or on every drive while no row is selected; the
// "Summen:" row disables both. A header click sorts by its column, a second one
// reverses the order; a double click on a drive row shows its details.
namespace vx {

// Fills the window from the counters and the drives of BilanzDriveQuery() and
// shows it over the main window.
void ShowBilanz();

}  // namespace vx
