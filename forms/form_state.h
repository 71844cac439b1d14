// The state of the form on screen, shared by the record form and the search-criteria
// form: which field is being drawn or edited, whether the fields are drawn or edited,
// whether the field loop is done, whether the background has been shown, and the page.
#pragma once

#include <cstdint>

#include "forms/form_layout.h"

namespace zantp::forms {

struct FormState {
  int16_t CurrentField = 1;  // 1..FieldCount
  int16_t FieldCount = kRecordFieldCount;
  uint16_t EditPass = 0;     // 0 while the fields are only drawn, 1 while they are edited
  uint16_t FormDone = 0;     // ends the field loop
  uint16_t FormShown = 0;    // the screen file has been shown; cleared to force a reload
  int16_t CurrentPage = 1;
  uint16_t ScreenLoaded = 0; // the last attempt to show the screen file succeeded
};

}  // namespace zantp::forms
