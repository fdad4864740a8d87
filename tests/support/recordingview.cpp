#include "support/recordingview.h"

void RecordingView::showMessage(const QString &text)
{
    messages += text;
}

ExistingFiles RecordingView::askAboutExistingFiles(const ExistingOutputFiles &found)
{
    asked += found.all;
    return answer;
}

void RecordingView::rereadFileList()
{
    ++rereads;
}
