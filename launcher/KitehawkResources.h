// The ids of Kitehawk's resources, for its sources and its resource script.
#pragma once

// The crash dialog: the fatal text, and a third button beside OK and Cancel.
#define OE_IDD_CRASH 101
#define OE_IDC_CRASH_TEXT 1001
#define OE_IDC_CRASH_DONT_SEND 1002
