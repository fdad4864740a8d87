#pragma once

class FileListBox;
struct RunRecord;

// Selects exactly the files of the run that did not convert (but those whose existing output
// was kept), among those the list still shows (found by name), and nothing else; makes the first of them
// current. Returns how many it selected.
int selectFilesNotConverted(FileListBox &list, const RunRecord &record);

// The same for the files of the run that were converted with warnings.
int selectFilesWithWarnings(FileListBox &list, const RunRecord &record);
