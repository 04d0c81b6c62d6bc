// Loading and saving the settings files (what the other Parts call).
#pragma once

// With a format: appends one formatted line to VJINIERR.LOG in the program
// directory, opening (creating) it first; 1, or 0 when it cannot be made.
// With null: closes the log and answers 1 when it was written in this run;
// otherwise deletes a log left from an earlier run and answers 0.
int IniErrorLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
