#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <filesystem>

// Files whose names may hold any bytes, held as engine/commands/nativename.h holds them; Qt's file
// classes would turn the bytes that are not UTF-8 into U+FFFD and miss the file.

// The path as the standard library holds it: the bytes themselves.
std::filesystem::path nativePath(const QString &path);
// Creates or truncates the file and writes content to it.
bool writeNativeFile(const QString &path, QByteArrayView content);
// The file's content; empty when it cannot be read.
QByteArray readNativeFile(const QString &path);
// The names in the folder, hidden ones too, sorted.
QStringList nativeEntries(const QString &folder);
// Removes the folder and everything in it (QTemporaryDir's own removal leaves such names).
void removeTree(const QString &folder);
