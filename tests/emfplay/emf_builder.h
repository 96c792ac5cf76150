// Builds small EMFs for tests: a header, the records given, and EMR_EOF.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "emf_format.h"

namespace emftest {

struct EmfBuilder {
    // Frame in hundredths of a millimetre; device 1000 x 1000 pixels over
    // 250 x 250 mm (4 pixels per millimetre, 25 hundredths per pixel).
    int32_t frame[4] = {0, 0, 2500, 2500};
    int32_t device[2] = {1000, 1000};
    int32_t millimeters[2] = {250, 250};
    uint16_t handles = 8;
    std::vector<uint8_t> body;
    int records = 0;

    static void Put32(std::vector<uint8_t> &v, uint32_t x) {
        for (int i = 0; i < 4; i++) v.push_back(uint8_t(x >> (8 * i)));
    }
    static uint32_t F(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }
    // A record of 32-bit parameters.
    EmfBuilder &Rec(uint32_t type, std::initializer_list<uint32_t> params) {
        Put32(body, type);
        Put32(body, uint32_t(8 + 4 * params.size()));
        for (uint32_t p : params) Put32(body, p);
        records++;
        return *this;
    }
    // A record of raw parameter bytes (padded to 4).
    EmfBuilder &Raw(uint32_t type, std::vector<uint8_t> params) {
        while (params.size() % 4) params.push_back(0);
        Put32(body, type);
        Put32(body, uint32_t(8 + params.size()));
        body.insert(body.end(), params.begin(), params.end());
        records++;
        return *this;
    }
    // Bytes exactly as given, size field included: for damaged records.
    EmfBuilder &Bytes(std::initializer_list<uint32_t> words) {
        for (uint32_t w : words) Put32(body, w);
        records++;
        return *this;
    }
    std::vector<uint8_t> Build(bool eof = true) const {
        std::vector<uint8_t> out;
        std::vector<uint8_t> tail = body;
        if (eof) {
            Put32(tail, FMT_EMR_EOF);
            Put32(tail, FMT_EMR_EOF_PLAIN_BYTES);
            Put32(tail, 0);
            Put32(tail, FMT_EMR_EOF_FIXED_BYTES);
            Put32(tail, FMT_EMR_EOF_PLAIN_BYTES);
        }
        uint32_t total = uint32_t(108 + tail.size());
        // The header with szlMicrometers, as recorders write it since the 2000s.
        Put32(out, FMT_EMR_HEADER);
        Put32(out, 108);
        for (int i = 0; i < 4; i++) Put32(out, uint32_t(frame[i] / 25));  // rclBounds
        for (int i = 0; i < 4; i++) Put32(out, uint32_t(frame[i]));
        Put32(out, FMT_EMF_SIGNATURE);
        Put32(out, FMT_EMF_VERSION);
        Put32(out, total);
        Put32(out, uint32_t(records + 1 + (eof ? 1 : 0)));
        out.push_back(uint8_t(handles));
        out.push_back(uint8_t(handles >> 8));
        out.push_back(0);
        out.push_back(0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, uint32_t(device[0]));
        Put32(out, uint32_t(device[1]));
        Put32(out, uint32_t(millimeters[0]));
        Put32(out, uint32_t(millimeters[1]));
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, uint32_t(millimeters[0] * 1000));
        Put32(out, uint32_t(millimeters[1] * 1000));
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    }
};

}  // namespace emftest
