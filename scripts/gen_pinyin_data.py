#!/usr/bin/env python3
"""Writes pinyin.dat, the readings the "拼音" rule and the pinyin order load.

Sources (Debian packages, read where they are installed):
  unicode-data            Unihan_Readings.txt.bz2 (kMandarin, kXHC1983,
                          kHanyuPinlu) and Unihan_IRGSources.txt.bz2
                          (kTotalStrokes); Unicode licence.
  rime-data-terra-pinyin  terra_pinyin.dict.yaml (the curated words) and
                          build/terra_pinyin.table.txt (those and its
                          vocabulary's words, toned, with weights),
                          traditional script; LGPL-3.
  opencc                  t2s, so a word's simplified form reads as its
                          traditional one does.
plus resources/pinyin_overrides.txt, our own corrections.

A character reads as kMandarin's first value (the Mainland reading). A word
is kept only when its reading differs from its characters' readings, when it
holds such a word, or when it is a common word that competes with one in the
segmentation. A syllable the Mainland dictionary
(kXHC1983, with kMandarin's first value) does not list for its character is
taken as a Taiwan reading and replaced by the Mainland one. A curated word
listed both ways is listed for its unusual reading (the one further from its
characters' most frequent readings). The table lists a word of its
vocabulary alone with every combination of its characters' readings at one
weight; of those the likeliest wins, by how often each character takes its
reading (kHanyuPinlu's counts).

The format (little-endian) is read by rules/core/pinyin_readings.cpp:
  "FLPY", u32 version 1, u32 syllables S, u32 characters C, u32 words W,
  u32 word code points P;
  S x 8 bytes: the letters [a-z] (v for u-umlaut) zero-padded to 7, the tone 1-5;
  C x 8 bytes: u32 code point (ascending), u16 syllable, u16 strokes (0: unknown);
  W x 8 bytes: u32 first code point in the pool, u16 length, u16 weight;
  P x u32: the words' code points; P x u16: their syllables.
"""
import argparse
import bz2
import math
import struct
import subprocess
import sys
import unicodedata

COMPETING_WEIGHT = 1000
CITATION_TONES = {ord("一"): ("yi", 1), ord("不"): ("bu", 4)}

TONE_MARKS = {}
for base, marks in (("a", "āáǎà"), ("e", "ēéěè"), ("i", "īíǐì"), ("o", "ōóǒò"), ("u", "ūúǔù"), ("v", "ǖǘǚǜ")):
    for tone, m in enumerate(marks, 1):
        TONE_MARKS[m] = (base, tone)
TONE_MARKS["ü"] = ("v", 0)
TONE_MARKS["ê"] = ("e", 0)
TONE_MARKS["ḿ"] = ("m", 2)
TONE_MARKS["ń"] = ("n", 2)
TONE_MARKS["ň"] = ("n", 3)
TONE_MARKS["ǹ"] = ("n", 4)


def syllable_of_marked(text):
    """'lǜ' -> ('lv', 4); a syllable without a mark has the neutral tone 5."""
    text = unicodedata.normalize("NFC", text.strip().lower())
    letters, tone = [], 5
    for ch in text:
        if ch in TONE_MARKS:
            base, t = TONE_MARKS[ch]
            letters.append(base)
            if t:
                tone = t
        elif "a" <= ch <= "z":
            letters.append(ch)
        else:
            return None
    word = "".join(letters)
    return (word, tone) if word and len(word) <= 7 else None


def syllable_of_digits(text):
    """'lv4', 'lu:4', 'xi5', 'r5' -> (letters, tone)."""
    text = text.strip().lower().replace("u:", "v").replace("ü", "v")
    tone = 5
    if text and text[-1] in "12345":
        tone = int(text[-1])
        text = text[:-1]
    if not text or len(text) > 7 or not all("a" <= c <= "z" for c in text):
        return None
    return (text, tone)


def read_unihan(readings_path, sources_path):
    mandarin, mainland, strokes, frequency = {}, {}, {}, {}
    with bz2.open(readings_path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\t" not in line:
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            cp = int(code[2:], 16)
            if field == "kMandarin":
                values = [syllable_of_marked(v) for v in value.split()]
                if values and values[0]:
                    mandarin[cp] = values[0]
                    mainland.setdefault(cp, set()).add(values[0])
            elif field == "kXHC1983":
                for item in value.split():
                    s = syllable_of_marked(item.split(":", 1)[-1])
                    if s:
                        mainland.setdefault(cp, set()).add(s)
            elif field == "kHanyuPinlu":
                for item in value.split():
                    s = syllable_of_marked(item.split("(", 1)[0])
                    if s and item.endswith(")"):
                        frequency.setdefault(cp, {})[s] = int(item.split("(", 1)[1][:-1])
    with bz2.open(sources_path, "rt", encoding="utf-8") as f:
        for line in f:
            if "\tkTotalStrokes\t" in line:
                code, _, value = line.rstrip("\n").split("\t", 2)
                strokes[int(code[2:], 16)] = min(int(value.split()[0]), 65535)
    # An erhua "r" is no reading of its own: 儿 is written er.
    for allowed in mainland.values():
        allowed.discard(("r", 5))
    return mandarin, mainland, strokes, frequency


def read_terra(path):
    """{word: [(syllables, weight), ...]} in the table's order; single characters apart."""
    words, singles = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 2:
                continue
            text, code = parts[0], parts[1]
            try:
                weight = float(parts[2]) if len(parts) > 2 else 0.0
            except ValueError:
                weight = 0.0
            syllables = [syllable_of_digits(s) for s in code.split()]
            if not text or None in syllables or len(syllables) != len(text):
                continue
            target = singles if len(text) == 1 else words
            target.setdefault(text, []).append((tuple(syllables), weight))
    return words, singles


def read_curated(path):
    """The words terra_pinyin.dict.yaml lists itself: {word: {syllables}}."""
    out = {}
    with open(path, encoding="utf-8") as f:
        in_body = False
        for line in f:
            if not in_body:
                in_body = line.startswith("...")
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 2 or len(parts[0]) < 2 or parts[0].startswith("#"):
                continue
            syllables = tuple(syllable_of_digits(x) for x in parts[1].split())
            if None not in syllables and len(syllables) == len(parts[0]):
                out.setdefault(parts[0], set()).add(syllables)
    return out


def read_overrides(path):
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            text, code = line.split(None, 1)
            syllables = tuple(syllable_of_digits(s) for s in code.split())
            if None in syllables or len(syllables) != len(text):
                sys.exit(f"pinyin overrides: bad line {line!r}")
            out[text] = syllables
    return out


def to_simplified(texts, opencc):
    joined = "\n".join(texts) + "\n"
    result = subprocess.run([opencc, "-c", "t2s.json"], input=joined.encode("utf-8"), stdout=subprocess.PIPE, check=True)
    lines = result.stdout.decode("utf-8").split("\n")
    return dict(zip(texts, lines[: len(texts)]))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--unihan-readings", required=True)
    p.add_argument("--unihan-sources", required=True)
    p.add_argument("--terra", required=True)
    p.add_argument("--terra-dict", required=True)
    p.add_argument("--overrides", required=True)
    p.add_argument("--opencc", default="opencc")
    p.add_argument("--output", required=True)
    a = p.parse_args()

    mandarin, mainland, strokes, frequency = read_unihan(a.unihan_readings, a.unihan_sources)
    words, singles = read_terra(a.terra)
    curated = read_curated(a.terra_dict)
    overrides = read_overrides(a.overrides)

    # A character's reading: kMandarin's first; a character Unihan gives none
    # takes the table's heaviest single reading.
    default = dict(mandarin)
    for ch, readings in singles.items():
        cp = ord(ch)
        if cp not in default:
            default[cp] = max(readings, key=lambda r: r[1])[0][0]
    # A corrected character reads so wherever the sources had its old reading.
    for text, syl in overrides.items():
        if len(text) == 1:
            cp = ord(text)
            allowed = mainland.setdefault(cp, set())
            allowed.discard(default.get(cp))
            allowed.add(syl[0])
            default[cp] = syl[0]
    simplified = to_simplified(list(words), a.opencc)

    # How often a character takes each reading: kHanyuPinlu's counts (a
    # Mainland corpus), else the table's weights of its single readings.
    counts = {}
    for ch, readings in singles.items():
        for (syl,), weight in readings:
            counts.setdefault(ord(ch), {})[syl] = max(weight, 0.0)
    counts.update(frequency)

    def likelihood(chars, syllables):
        total = 0.0
        for c, syl in zip(chars, syllables):
            seen = counts.get(c)
            if not seen:
                continue
            total += math.log((seen.get(syl, 0.0) + 0.5) / (sum(seen.values()) + 0.5 * (len(seen) + 1)))
        return total

    def mainland_form(cps, syl):
        # 一 and 不 are written in their own tones; the table marks their sandhi.
        if cps[0] in CITATION_TONES and syl[0] == CITATION_TONES[cps[0]][0] and syl[1] != 5:
            return CITATION_TONES[cps[0]]
        # The simplified character's Mainland readings, else the traditional one's.
        allowed = next((mainland[c] for c in cps if c in mainland), None)
        if not allowed or syl in allowed:
            return syl
        if syl[1] == 5 and any(x[0] == syl[0] for x in allowed):
            return syl  # the neutral tone of a listed reading
        same_letters = sorted(x for x in allowed if x[0] == syl[0])
        # The simplified character's reading that the traditional one shares (发: 髮 fà, 發 fā).
        shared = [x for x in same_letters if len(cps) > 1 and syl in mainland.get(cps[1], ()) and x in mainland.get(cps[1], ())]
        if shared:
            return shared[0]
        d = next((default[c] for c in cps if c in default), None)
        if same_letters:
            return d if d in same_letters else same_letters[0]
        return d or syl

    # A character's most frequent reading, as the table weighs its single readings.
    usual = {}
    for ch, readings in singles.items():
        usual[ord(ch)] = max(readings, key=lambda r: r[1])[0][0]

    def unusual(chars, syllables):
        differing = 0
        for cps, syl in zip(chars, syllables):
            common = next((usual[c] for c in cps if c in usual), None)
            differing += common is not None and mainland_form(cps, common) != syl
        return differing

    chosen = {}
    for word, candidates in words.items():
        simple = simplified.get(word, word)
        if len(simple) != len(word):
            simple = word
        chars = [(ord(s), ord(t)) for s, t in zip(simple, word)]
        normal = []
        for syllables, weight in candidates:
            fixed = tuple(mainland_form(cps, syl) for cps, syl in zip(chars, syllables))
            for k, (other, w) in enumerate(normal):
                if other == fixed:
                    normal[k] = (other, max(w, weight))
                    break
            else:
                normal.append((fixed, weight))
        if word in curated:
            # A word the dictionary lists both ways is listed for its unusual
            # reading: the one that differs more from its characters' most
            # frequent readings.
            listed = {tuple(mainland_form(cps, syl) for cps, syl in zip(chars, r)) for r in curated[word]}
            normal = [n for n in normal if n[0] in listed] or normal
            best = max(enumerate(normal), key=lambda e: (e[1][1], unusual(chars, e[1][0]),
                                                         likelihood([c[0] for c in chars], e[1][0]), -e[0]))[1]
        else:
            # A word of the table's vocabulary alone comes with every reading
            # of its characters at one weight: the likeliest wins, by how
            # often each character reads so.
            best = max(enumerate(normal),
                       key=lambda e: (e[1][1], likelihood([c[0] for c in chars], e[1][0]), -e[0]))[1]
        chosen[word] = best

    final = {}
    for word, (syl, weight) in chosen.items():
        for form in (word, simplified.get(word, word)):
            if len(form) != len(word) or (form in final and final[form][1] >= weight):
                continue
            final[form] = (syl, weight)
    for text, syl in overrides.items():
        if len(text) > 1:
            final[text] = (syl, max(final.get(text, (None, 0))[1], 1e5))

    # A word that reads as its characters do still counts where it competes
    # with one that does not (its end starts such a word, or its start ends
    # one), when it is common enough to win that contest by weight.
    differing = {w for w, (syl, _) in final.items() if any(default.get(ord(ch)) != s for ch, s in zip(w, syl))}
    starts = {w[0] for w in differing}
    ends = {w[-1] for w in differing}

    def holds_differing(word):
        return any(word[i:j] in differing for i in range(len(word)) for j in range(i + 2, len(word) + 1)
                   if (i, j) != (0, len(word)))

    def needed(word, weight):
        if word in differing or holds_differing(word):
            return True  # it keeps the shorter word inside it from misreading it (一行人)
        return weight >= COMPETING_WEIGHT and (word[-1] in starts or word[0] in ends)

    # A word is found among characters the table reads, so it holds only such.
    kept = sorted((w, v) for w, v in final.items()
                  if 2 <= len(w) <= 16 and all(ord(ch) in default for ch in w) and needed(w, v[1]))

    syllables = sorted({s for s in default.values()} | {s for _, (syl, _) in kept for s in syl})
    index = {s: k for k, s in enumerate(syllables)}
    out = bytearray(b"FLPY")
    chars = sorted(default.items())
    pool_len = sum(len(w) for w, _ in kept)
    out += struct.pack("<5I", 1, len(syllables), len(chars), len(kept), pool_len)
    for letters, tone in syllables:
        out += letters.encode("ascii").ljust(7, b"\0") + bytes([tone])
    for cp, s in chars:
        out += struct.pack("<IHH", cp, index[s], strokes.get(cp, 0))
    at = 0
    for word, (syl, weight) in kept:
        w = min(65535, int(round(1000 * math.log10(1 + max(weight, 0)))))
        out += struct.pack("<IHH", at, len(word), w)
        at += len(word)
    for word, _ in kept:
        out += struct.pack(f"<{len(word)}I", *(ord(c) for c in word))
    for _, (syl, _) in kept:
        out += struct.pack(f"<{len(syl)}H", *(index[s] for s in syl))
    with open(a.output, "wb") as f:
        f.write(out)
    print(f"pinyin.dat: {len(syllables)} syllables, {len(chars)} characters, {len(kept)} words, {len(out)} bytes")


if __name__ == "__main__":
    main()
