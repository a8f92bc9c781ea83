#!/usr/bin/env python3
"""Generates libs/core-model/src/unicode_tables.inc: case mappings and character properties for
core_model's to_lower/to_upper/is_alphabetic/is_numeric, so that Linux and Windows builds share one
set of tables instead of depending on the C library, the system locale or a language runtime.

Everything is read from the Unicode Character Database files that Debian's `unicode-data` package
installs under /usr/share/unicode (another folder holding the same files may be given):

    apt-get install unicode-data
    python3 scripts/gen_unicode_tables.py [UCD folder]

- UnicodeData.txt: general categories (Numeric = Nd, Nl, No) and the simple case mappings.
- SpecialCasing.txt: the unconditional one-to-many mappings, which replace the simple ones (the
  conditional and language-specific lines are left out; the final sigma rule lives in the code).
  The simple upper mappings they replace are kept apart (kUpperSimpleOfMulti), for the simple
  upper case that Windows-style name comparisons use.
- DerivedCoreProperties.txt: Alphabetic (letters, Nl and Other_Alphabetic, so vowel signs and
  points of Hebrew, Thai, Devanagari and other scripts count as letters), Cased and
  Case_Ignorable (the final sigma rule).

The generated file is committed, so builds never need the package.
"""
import os
import sys

MAX = 0x110000
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "libs", "core-model", "src", "unicode_tables.inc")
DEFAULT_UCD = "/usr/share/unicode"


def data_lines(path):
    """The fields of every data line (comments and blank lines dropped), stripped."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    if ".." in text:
        lo, hi = text.split("..")
        return int(lo, 16), int(hi, 16)
    cp = int(text, 16)
    return cp, cp


def read_unicode_data(ucd):
    """General category of every code point and the simple lower and upper mappings."""
    category = {}
    lower, upper = {}, {}
    first = None
    for fields in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        cp = int(fields[0], 16)
        name, cat = fields[1], fields[2]
        if name.endswith(", First>"):
            first = cp
            continue
        if name.endswith(", Last>"):
            for c in range(first, cp + 1):
                category[c] = cat
            first = None
            continue
        category[cp] = cat
        if fields[12]:
            upper[cp] = [int(fields[12], 16)]
        if fields[13]:
            lower[cp] = [int(fields[13], 16)]
    return category, lower, upper


def apply_special_casing(ucd, lower, upper):
    for fields in data_lines(os.path.join(ucd, "SpecialCasing.txt")):
        # code; lower; title; upper; [condition list;]
        if len(fields) > 4 and fields[4]:
            continue  # conditional or language-specific
        cp = int(fields[0], 16)
        for table, text in ((lower, fields[1]), (upper, fields[3])):
            mapped = [int(x, 16) for x in text.split()]
            if mapped == [cp]:
                table.pop(cp, None)
            else:
                table[cp] = mapped


def read_derived(ucd, wanted):
    props = {name: set() for name in wanted}
    for fields in data_lines(os.path.join(ucd, "DerivedCoreProperties.txt")):
        if len(fields) >= 2 and fields[1] in props:
            lo, hi = code_range(fields[0])
            props[fields[1]].update(range(lo, hi + 1))
    return props


def read_version(ucd):
    with open(os.path.join(ucd, "DerivedCoreProperties.txt"), encoding="utf-8") as f:
        head = f.readline()
    # "# DerivedCoreProperties-15.0.0.txt"
    return head.strip().lstrip("#").strip().removeprefix("DerivedCoreProperties-").removesuffix(".txt")


def ranges(members):
    out = []
    start = None
    for cp in range(MAX + 1):
        inside = cp < MAX and not (0xD800 <= cp <= 0xDFFF) and cp in members
        if inside and start is None:
            start = cp
        elif not inside and start is not None:
            out.append((start, cp - 1))
            start = None
    return out


def split_mappings(table):
    single, multi = [], []
    for cp in sorted(table):
        mapped = table[cp]
        if len(mapped) == 1:
            single.append((cp, mapped[0]))
        else:
            assert 1 < len(mapped) <= 3, (hex(cp), mapped)
            multi.append((cp, mapped))
    return single, multi


def emit_ranges(f, name, rs):
    f.write(f"inline constexpr CodeRange {name}[] = {{\n")
    for i in range(0, len(rs), 4):
        f.write("    " + " ".join(f"{{0x{a:05X}, 0x{b:05X}}}," for a, b in rs[i:i + 4]) + "\n")
    f.write("};\n\n")


def emit_single(f, name, pairs):
    f.write(f"inline constexpr CaseSingle {name}[] = {{\n")
    for i in range(0, len(pairs), 4):
        f.write("    " + " ".join(f"{{0x{a:05X}, 0x{b:05X}}}," for a, b in pairs[i:i + 4]) + "\n")
    f.write("};\n\n")


def emit_multi(f, name, items):
    f.write(f"inline constexpr CaseMulti {name}[] = {{\n")
    for cp, seq in items:
        seq = seq + [0] * (3 - len(seq))
        f.write(f"    {{0x{cp:05X}, {{0x{seq[0]:05X}, 0x{seq[1]:05X}, 0x{seq[2]:05X}}}}},\n")
    f.write("};\n\n")


def main():
    ucd = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_UCD
    if not os.path.exists(os.path.join(ucd, "DerivedCoreProperties.txt")):
        sys.exit(f"{ucd} holds no Unicode Character Database (apt-get install unicode-data)")
    category, lower, upper = read_unicode_data(ucd)
    simple_upper = {cp: mapped[0] for cp, mapped in upper.items()}
    apply_special_casing(ucd, lower, upper)
    # Code points whose full upper case is several characters but whose simple one is a single other.
    upper_simple_of_multi = sorted((cp, to) for cp, to in simple_upper.items() if len(upper.get(cp, [cp])) > 1)
    derived = read_derived(ucd, ("Alphabetic", "Cased", "Case_Ignorable"))
    numeric = {cp for cp, cat in category.items() if cat in ("Nd", "Nl", "No")}

    lower_single, lower_multi = split_mappings(lower)
    upper_single, upper_multi = split_mappings(upper)

    with open(OUT, "w", encoding="ascii", newline="\n") as f:
        f.write("// Generated by scripts/gen_unicode_tables.py from the Unicode Character Database "
                f"{read_version(ucd)}; do not edit.\n")
        f.write("// Included by unicode.cpp inside its own namespace; sorted for binary search.\n\n")
        emit_single(f, "kLowerSingle", lower_single)
        emit_multi(f, "kLowerMulti", lower_multi)
        emit_single(f, "kUpperSingle", upper_single)
        emit_multi(f, "kUpperMulti", upper_multi)
        emit_single(f, "kUpperSimpleOfMulti", upper_simple_of_multi)
        emit_ranges(f, "kAlphabetic", ranges(derived["Alphabetic"]))
        emit_ranges(f, "kNumeric", ranges(numeric))
        emit_ranges(f, "kCased", ranges(derived["Cased"]))
        emit_ranges(f, "kCaseIgnorable", ranges(derived["Case_Ignorable"]))
    print(f"wrote {os.path.normpath(OUT)}", file=sys.stderr)


if __name__ == "__main__":
    main()
