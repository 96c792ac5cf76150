#!/usr/bin/env python3
"""The ablation tool turns dropped records into comments that keep their size,
also WMF records longer than an escape's 16-bit byte count can say."""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "conformance"))
import ablate  # noqa: E402


def wmf(records):
    body = b"".join(struct.pack("<IH", 3 + len(p) // 2, fn) + p for fn, p in records)
    body += struct.pack("<IH", 3, 0)
    words = 9 + len(body) // 2
    return struct.pack("<HHHIHIH", 1, 9, 0x300, words, 0, 0, 0) + body


def walk(data):
    at, out = 18, []
    while at < len(data):
        size, fn = struct.unpack_from("<IH", data, at)
        out.append((fn, size, data[at + 6:at + 2 * size]))
        at += 2 * size
    return out


class WmfRecords(unittest.TestCase):
    def test_dropped_records_become_comments_of_their_size(self):
        for length in (20, 65524, 65526, 200000):  # byte count 10 short of the record
            with self.subTest(length=length):
                stretch = (0x0F43, b"\x11" * length)  # META_STRETCHDIB
                line = (0x0213, struct.pack("<hh", 5, 7))  # META_LINETO, kept
                data, count = ablate.ablate(wmf([stretch, line]), ["bitmap"])
                self.assertEqual(count, 1)
                (fn, size, params), kept, eof = walk(data)
                self.assertEqual((fn, size), (0x0626, 3 + length // 2))
                escape, byte_count = struct.unpack_from("<HH", params)
                self.assertEqual(escape, 15)
                self.assertEqual(byte_count, min(length - 4, 0xFFFF))
                self.assertEqual((kept[0], kept[2]), (0x0213, line[1]))
                self.assertEqual(eof[:2], (0, 3))


if __name__ == "__main__":
    unittest.main()
