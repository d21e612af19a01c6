#pragma once

// Opening the editor: construct it for a processor (which lays it out) and paint one frame
// off-screen. The first opening of a process is measured in a fresh process each time: the
// benchmark program runs itself with editorFirstOpenFlag and reads the child's figures.

constexpr const char* editorFirstOpenFlag = "--editor-first-open";

void registerEditorOpenBenchmarks();

// The child's side: one first opening, its figures printed to stdout.
int runEditorFirstOpen();
