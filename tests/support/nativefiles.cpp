#include "nativefiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/files/nativename.h"

std::filesystem::path nativePath(const QString &path)
{
    return encodeFileName(path).toStdString();
}

bool writeNativeFile(const QString &path, QByteArrayView content)
{
    std::ofstream file(nativePath(path), std::ios::binary | std::ios::trunc);
    file.write(content.data(), content.size());
    return file.good();
}

QByteArray readNativeFile(const QString &path)
{
    std::ifstream file(nativePath(path), std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return QByteArray::fromStdString(content);
}

QStringList nativeEntries(const QString &folder)
{
    QStringList names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(nativePath(folder), error), end; !error && it != end;
         it.increment(error))
        names << decodeFileName(it->path().filename().native());
    names.sort();
    return names;
}

void removeTree(const QString &folder)
{
    std::error_code error;
    std::filesystem::remove_all(nativePath(folder), error);
}
