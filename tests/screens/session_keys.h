#pragma once
// Key scripts for whole sessions of the input screens: each field's text
// followed by Enter, and the worked example company as typed.

#include <string>
#include <vector>

#include "screen/keys.h"

// Retyped: Ctrl+Del empties the field first, as a field that starts from a
// stored company needs.
inline void AddField(std::vector<KeyPress>& keys, const std::string& text, bool retyped = false) {
  if (retyped) keys.push_back(Key::CtrlDel);
  for (char ch : text) keys.push_back(KeyPress(static_cast<unsigned char>(ch)));
  keys.push_back(Key::Enter);
}

// Every text followed by Enter, then the answer to the confirmation prompt.
inline std::vector<KeyPress> FillScreen(const std::vector<std::string>& texts, KeyPress answer = 'y',
                                        bool retyped = false) {
  std::vector<KeyPress> keys;
  for (const std::string& t : texts) AddField(keys, t, retyped);
  keys.push_back(answer);
  return keys;
}

inline const std::vector<std::string> WorkedScreenOne = {"Acme Widgets", "ACME", "12/31/89", "50",  "2",
                                                         "10",           "200",  "25",       "400", "120"};
// Preferred stock keeps its preset text "1": Enter leaves it.
inline const std::vector<std::string> WorkedScreenTwo = {"60", "100", "160", "30", "40", "150", "50", "10", ""};
