#pragma once

#include <QList>
#include <QStringList>

struct ProcessOutcome;

// Several files' conversions handed to one converter, so that small files do not each pay for
// the converter's start. Each file's own arguments (program, source, operations..., FMT:output,
// as composed for it alone) become one parenthesised part:
//
//   convert -respect-parentheses ( source operations... -write FMT:output -delete 0--1 ) ...
//           xc:none null:
//
// - "-respect-parentheses" undoes every setting at the closing parenthesis, so that no file is
//   read or written with a setting of the file before it (-density, -quality, -depth...).
// - "-write" writes what the part holds as the final output would: every frame of an input
//   with several frames, as "output-0.FMT", "output-1.FMT"... where FMT holds one image.
// - "-delete 0--1" drops every frame of the part ("+delete" would drop only the last one and
//   keep the others in memory to the end).
// - "xc:none null:": the command needs one image left for its final output, which is thrown
//   away.
//
// A failing file spoils the parts after it (ImageMagick writes the next file's image under its
// output name and skips the rest, and ends with status 1), and what the converter says cannot
// be told apart by file. So a group counts only when the converter ended with status 0, said
// nothing beyond what it says on every start (ImageMagick 7's convert warns that it is
// deprecated), and every output was written; otherwise each of its files is converted alone.
QStringList groupArguments(const QList<QStringList> &fileArguments);

// Whether every argument vector can take part in a group: a program, a source and an output at
// least, all with the same program, and no argument that reads as a parenthesis of the group.
bool canGroup(const QList<QStringList> &fileArguments);

// Whether a group's converter ended as a group counts: status 0, and nothing on its standard
// error but what ImageMagick 7's convert says on every start. Its outputs are checked apart.
bool groupEndedWell(const ProcessOutcome &outcome);
