#pragma once

#include <QImage>

#include <cstdint>
#include <string>

/// A picture on its way into a baseline (not progressive) JPEG file. Every failure is a std::runtime_error.
class TJPEGImage
{
public:
    /// From 1 to 100; a value beyond counts as the nearer of them.
    std::uint8_t CompressionQuality = 90;

    void Assign(const QImage& bitmap);

    /// Encodes the picture with the present quality.
    void Compress();

    /// Compresses first, unless that has been done. An existing file is replaced in one step.
    void SaveToFile(const std::string& fileName);

private:
    QImage Bitmap;
    std::string Compressed;
};
