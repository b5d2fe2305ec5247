#!/usr/bin/env python3
"""Reads an exported report file back with Python's own libraries and prints what it holds
as JSON, so the tests check the files independently of the code that wrote them.

  export_reader.py FILE   (the kind is taken from the extension)
"""
import html.parser
import json
import math
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile


def col_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n - 1


def read_xlsx(path):
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    z = zipfile.ZipFile(path)
    assert z.testzip() is None
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", ns):
            shared.append("".join(t.text or "" for t in si.iter("{%s}t" % ns["m"])))
    styles = ET.fromstring(z.read("xl/styles.xml"))
    formats = {int(f.get("numFmtId")): f.get("formatCode")
               for f in styles.findall("m:numFmts/m:numFmt", ns)}
    xfs = styles.findall("m:cellXfs/m:xf", ns)
    fonts = styles.findall("m:fonts/m:font", ns)
    borders = styles.findall("m:borders/m:border", ns)
    cells = []
    sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    merges = {}
    for m in sheet.iter("{%s}mergeCell" % ns["m"]):
        a, b = m.get("ref").split(":")
        (ca, ra), (cb, rb) = [re.match(r"([A-Z]+)(\d+)", x).groups() for x in (a, b)]
        merges[(int(ra) - 1, col_number(ca))] = [int(rb) - int(ra) + 1, col_number(cb) - col_number(ca) + 1]
    widths = {}
    for c in sheet.iter("{%s}col" % ns["m"]):
        for i in range(int(c.get("min")), int(c.get("max")) + 1):
            widths[i - 1] = float(c.get("width"))
    heights = {int(r.get("r")) - 1: float(r.get("ht")) for r in sheet.iter("{%s}row" % ns["m"])
               if r.get("ht")}
    for c in sheet.iter("{%s}c" % ns["m"]):
        m = re.match(r"([A-Z]+)(\d+)", c.get("r"))
        row, col = int(m.group(2)) - 1, col_number(m.group(1))
        kind = c.get("t", "n")
        xf = xfs[int(c.get("s", "0"))]
        fmt = formats.get(int(xf.get("numFmtId", "0")), "")
        fill = None
        fill_id = int(xf.get("fillId", "0"))
        fills = styles.findall("m:fills/m:fill", ns)
        fg = fills[fill_id].find("m:patternFill/m:fgColor", ns)
        if fg is not None:
            fill = fg.get("rgb")
        border_el = borders[int(xf.get("borderId", "0"))]
        border = int(xf.get("borderId", "0")) != 0
        sides = {side: border_el.find("m:" + side, ns).get("style")
                 for side in ("left", "right", "top", "bottom")
                 if border_el.find("m:" + side, ns) is not None and border_el.find("m:" + side, ns).get("style")}
        align = xf.find("m:alignment", ns)
        shrink = align is not None and align.get("shrinkToFit") == "1"
        font = fonts[int(xf.get("fontId", "0"))]
        color = font.find("m:color", ns)
        if kind == "inlineStr":
            value = "".join(t.text or "" for t in c.iter("{%s}t" % ns["m"]))
            kind = "text"
        elif kind == "s":
            value = shared[int(c.find("m:v", ns).text)]
            kind = "text"
        elif kind == "str":
            value = c.find("m:v", ns).text
            kind = "text"
        else:
            v = c.find("m:v", ns)
            value = float(v.text) if v is not None else None
            kind = "blank" if v is None else ("date" if re.search("[dy]", fmt) else "number")
        cells.append({"row": row, "col": col, "type": kind, "value": value, "format": fmt,
                      "fill": fill, "border": border, "shrink": shrink,
                      "formula": c.find("m:f", ns) is not None,
                      "bold": font.find("m:b", ns) is not None,
                      "italic": font.find("m:i", ns) is not None,
                      "font": font.find("m:name", ns).get("val"),
                      "size": float(font.find("m:sz", ns).get("val")),
                      "color": color.get("rgb") if color is not None else None,
                      "align": align.get("horizontal") if align is not None else None,
                      "valign": align.get("vertical") if align is not None else None,
                      "sides": sides, "span": merges.get((row, col), [1, 1]),
                      "width": widths.get(col), "height": heights.get(row)})
    return {"cells": cells, "merges": len(merges)}


def ods_formats(root):
    """Cell style name -> the cell's data style written back as a spreadsheet number format
    ("#,##0.00", "dd.mm.yyyy"), so that it compares with the workbook's own."""
    n = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
    st = "urn:oasis:names:tc:opendocument:xmlns:style:1.0"
    data = {}
    for style in root.iter():
        if style.tag not in ("{%s}number-style" % n, "{%s}date-style" % n,
                             "{%s}percentage-style" % n):
            continue
        date = style.tag.endswith("date-style")
        out = ""
        for part in style:
            kind = part.tag.split("}")[1]
            long_ = part.get("{%s}style" % n) == "long"
            if kind == "text":
                out += (part.text or "") if date else '"%s"' % (part.text or "")
            elif kind == "number":
                places = int(part.get("{%s}decimal-places" % n, "0"))
                least = int(part.get("{%s}min-decimal-places" % n, str(places)))
                whole = "0" * max(1, int(part.get("{%s}min-integer-digits" % n, "1")))
                if part.get("{%s}grouping" % n) == "true":
                    whole = "#,##" + whole[-1:]
                out += whole + ("." + "0" * least + "#" * (places - least) if places else "")
            elif kind == "scientific-number":
                places = int(part.get("{%s}decimal-places" % n, "0"))
                out += "0" * max(1, int(part.get("{%s}min-integer-digits" % n, "1")))
                out += ("." + "0" * places if places else "")
                out += "E+" + "0" * int(part.get("{%s}min-exponent-digits" % n, "1"))
            elif kind == "day-of-week":
                out += "dddd" if long_ else "ddd"
            elif kind in ("day", "hours", "seconds"):
                out += {"day": "d", "hours": "h", "seconds": "s"}[kind] * (2 if long_ else 1)
            elif kind == "minutes":
                out += "mm" if long_ else "m"
            elif kind == "month":
                if part.get("{%s}textual" % n) == "true":
                    out += "mmmm" if long_ else "mmm"
                else:
                    out += "mm" if long_ else "m"
            elif kind == "year":
                out += "yyyy" if long_ else "yy"
            elif kind == "am-pm":
                out += "AM/PM"
            else:
                out += "?" + kind
        data[style.get("{%s}name" % st)] = out
    return {s.get("{%s}name" % st): data.get(s.get("{%s}data-style-name" % st), "")
            for s in root.iter("{%s}style" % st)}


def read_ods(path):
    z = zipfile.ZipFile(path)
    assert z.read("mimetype") == b"application/vnd.oasis.opendocument.spreadsheet"
    assert z.infolist()[0].filename == "mimetype"
    ET.fromstring(z.read("META-INF/manifest.xml"))
    t = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
    o = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    x = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    root = ET.fromstring(z.read("content.xml"))
    formats = ods_formats(root)
    cells = []
    covered = 0
    for r, row in enumerate(root.iter("{%s}table-row" % t)):
        col = 0
        for c in row:
            repeat = int(c.get("{%s}number-columns-repeated" % t, "1"))
            if c.tag == "{%s}covered-table-cell" % t:
                covered += repeat
            kind = c.get("{%s}value-type" % o)
            if kind:
                text = "\n".join("".join(p.itertext()) for p in c.findall("{%s}p" % x))
                value = {"float": c.get("{%s}value" % o), "date": c.get("{%s}date-value" % o)}.get(kind, text)
                span = [int(c.get("{%s}number-rows-spanned" % t, "1")),
                        int(c.get("{%s}number-columns-spanned" % t, "1"))]
                style = c.get("{%s}style-name" % t)
                cells.append({"row": r, "col": col, "type": kind, "value": value, "text": text,
                              "span": span, "format": formats.get(style, "")})
            col += repeat
    return {"cells": cells, "covered": covered}


def read_odt(path):
    z = zipfile.ZipFile(path)
    assert z.read("mimetype") == b"application/vnd.oasis.opendocument.text"
    ET.fromstring(z.read("styles.xml"))
    d = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
    x = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xl = "http://www.w3.org/1999/xlink"
    root = ET.fromstring(z.read("content.xml"))
    st = "urn:oasis:names:tc:opendocument:xmlns:style:1.0"
    # Text styles by name, each as its properties' short names and values ("bold", "#ff0000").
    looks = {}
    for style in root.iter("{%s}style" % st):
        props = style.find("{%s}text-properties" % st)
        if style.get("{%s}family" % st) == "text" and props is not None:
            looks[style.get("{%s}name" % st)] = " ".join(sorted(props.attrib.values()))
    spans = ["%s|%s" % ("".join(el.itertext()), looks.get(el.get("{%s}style-name" % x), "?"))
             for el in root.iter("{%s}span" % x)]
    texts, pages, pictures, lines = [], set(), 0, 0
    polygons, boxes = [], {}
    s = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
    cm = lambda v: float(v[:-2])
    for el in root.iter():
        if el.tag == "{%s}polygon" % d:
            polygons.append(len(el.get("{%s}points" % d).split()))
        if el.tag == "{%s}frame" % d and el.find("{%s}text-box" % d) is not None:
            # Where the frame lands on the page, turned and moved as its transform says.
            w, h = cm(el.get("{%s}width" % s)), cm(el.get("{%s}height" % s))
            m = re.match(r"rotate \(([-\d.]+)\) translate \(([-\d.]+)cm ([-\d.]+)cm\)",
                         el.get("{%s}transform" % d, ""))
            a, tx, ty = (float(m.group(1)), float(m.group(2)), float(m.group(3))) if m else \
                (0.0, cm(el.get("{%s}x" % s)), cm(el.get("{%s}y" % s)))
            corners = [(x * math.cos(a) + y * math.sin(a) + tx, -x * math.sin(a) + y * math.cos(a) + ty)
                       for x, y in ((0, 0), (w, 0), (0, h), (w, h))]
            text = "\n".join("".join(p.itertext()) for p in el.iter("{%s}p" % x))
            boxes[text] = [round(min(c[0] for c in corners), 2), round(min(c[1] for c in corners), 2),
                           round(max(c[0] for c in corners), 2), round(max(c[1] for c in corners), 2),
                           round(math.degrees(a)) % 360]
        page = el.get("{%s}anchor-page-number" % x)
        if page:
            pages.add(int(page))
        if el.tag == "{%s}text-box" % d:
            texts.append("\n".join("".join(p.itertext()) for p in el.findall("{%s}p" % x)))
        if el.tag == "{%s}image" % d:
            z.read(el.get("{%s}href" % xl))
            pictures += 1
        if el.tag == "{%s}line" % d:
            lines += 1
    return {"texts": texts, "pages": len(pages), "pictures": pictures, "lines": lines,
            "polygons": polygons, "boxes": boxes, "spans": spans}


def read_rtf(path):
    data = open(path, "rb").read().decode("ascii")
    assert data.startswith("{\\rtf1")
    out, depth, skip_depth, i = [], 0, None, 0
    pictures = 0
    rows, cells, cell_start = [], [], 0
    while i < len(data):
        ch = data[i]
        if ch == "{":
            depth += 1
            i += 1
            m = re.match(r"\\(\*|fonttbl|colortbl|pict)", data[i:])
            if m and skip_depth is None:
                skip_depth = depth
                pictures += m.group(1) == "pict"
            continue
        if ch == "}":
            if skip_depth == depth:
                skip_depth = None
            depth -= 1
            i += 1
            continue
        if ch == "\\":
            m = re.match(r"\\([a-zA-Z]+)(-?\d+)? ?|\\([\\{}])|\\'([0-9a-f]{2})|\\[*~_-]", data[i:])
            i += len(m.group(0))
            if skip_depth is not None:
                continue
            if m.group(3):
                out.append(m.group(3))
            elif m.group(1) == "u":
                out.append(chr(int(m.group(2)) & 0xFFFF))
                if data[i] == "?":
                    i += 1
            elif m.group(1) == "cell":
                cells.append("".join(out[cell_start:]).strip())
                out.append("\t")
            elif m.group(1) == "row":
                rows.append(cells)
                cells = []
                out.append("\n")
            elif m.group(1) in ("par", "line"):
                out.append("\n")
            if m.group(1) in ("cell", "row", "trowd"):
                cell_start = len(out)
            elif m.group(1) == "pagebb":
                out.append("\f")
            continue
        if ch not in "\r\n" and skip_depth is None:
            out.append(ch)
        i += 1
    text = "".join(out)
    assert depth == 0, "unbalanced groups"
    return {"text": text, "pages": text.count("\f") + 1, "pictures": pictures, "rows": rows}


class HtmlText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.parts, self.pictures, self.pages = [], 0, 0

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "img" and a.get("src", "").startswith("data:image/png;base64,"):
            self.pictures += 1
        if tag == "div" and a.get("class") == "p":
            self.pages += 1
        if tag == "br":
            self.parts.append("\n")

    def handle_data(self, data):
        self.parts.append(data)


def read_html(path):
    p = HtmlText()
    p.feed(open(path, encoding="utf-8").read())
    return {"text": "".join(p.parts), "pictures": p.pictures, "pages": p.pages}


def read_jpeg(path):
    data = open(path, "rb").read()
    assert data[:2] == b"\xff\xd8"
    i = 2
    while i < len(data):
        marker, size = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack(">HH", data[i + 5:i + 9])
            return {"pages": [{"width": w, "height": h}]}
        i += 2 + size
    raise ValueError("no frame header")


def read_tiff(path):
    data = open(path, "rb").read()
    assert data[:4] == b"II*\x00"
    offset = struct.unpack("<I", data[4:8])[0]
    pages = []
    while offset:
        count = struct.unpack("<H", data[offset:offset + 2])[0]
        tags = {}
        for e in range(count):
            tag, typ, n, value = struct.unpack("<HHII", data[offset + 2 + 12 * e:offset + 14 + 12 * e])
            if typ == 3 and n == 1:
                value &= 0xFFFF
            tags[tag] = value
        x_num, x_den = struct.unpack("<II", data[tags[282]:tags[282] + 8])
        pages.append({"width": tags[256], "height": tags[257], "dpi": x_num / x_den,
                      "compression": tags[259]})
        offset = struct.unpack("<I", data[offset + 2 + 12 * count:offset + 6 + 12 * count])[0]
    return {"pages": pages}


READERS = {"xlsx": read_xlsx, "ods": read_ods, "odt": read_odt, "rtf": read_rtf,
           "html": read_html, "jpg": read_jpeg, "tif": read_tiff}

if __name__ == "__main__":
    path = sys.argv[1]
    print(json.dumps(READERS[path.rsplit(".", 1)[1]](path), ensure_ascii=False))
