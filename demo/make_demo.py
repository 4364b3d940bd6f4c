#!/usr/bin/env python3
# Writes the demo development data disk as text: the keyed files as key dumps
# (one key per line, printable bytes as they are, "\\" for a backslash, every
# other byte as \xHH, trailing NULs left off) and the manifest that gives each
# keyed file its key length and duplicate flag. Run it from any folder; it
# rewrites the files beside itself. The entry layouts are in docs/entry-layouts.md.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM = "DEMO"
SYSTEM_DESCRIPTION = "Demo Sales and Stock"
KEY_LENGTH = 110  # .SY and .PD keys


def text(value, width):
    """A text field: NUL-padded to its width (never longer)."""
    data = value.encode("ascii")
    assert len(data) <= width, (value, width)
    return data + b"\0" * (width - len(data))


def byte(value):
    assert 0 <= value <= 255
    return bytes([value])


def int16(value):
    return struct.pack("<h", value)


def mbf_single(value):
    """Microsoft Binary Format single, bytes in file order."""
    if value == 0:
        return b"\0\0\0\0"
    (bits,) = struct.unpack("<I", struct.pack("<f", value))
    sign = bits >> 31
    exponent = (bits >> 23) & 0xFF
    mantissa = bits & 0x7FFFFF
    return bytes([mantissa & 0xFF, (mantissa >> 8) & 0xFF,
                  ((mantissa >> 16) & 0x7F) | (sign << 7), exponent + 2])


assert mbf_single(10) == bytes([0x00, 0x00, 0x20, 0x84])
assert mbf_single(1.0) == bytes([0x00, 0x00, 0x00, 0x81])
assert mbf_single(13.3) == bytes([0xCD, 0xCC, 0x54, 0x84])


def dump_line(key):
    key = key.rstrip(b"\0")
    out = []
    for b in key:
        if b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b <= 0x7E:
            out.append(chr(b))
        else:
            out.append("\\x%02X" % b)
    return "".join(out)


def write_dump(name, keys, key_length):
    for key in keys:
        assert len(key) <= key_length, (name, key)
        assert key.rstrip(b"\0"), name
    keys = sorted(set(keys))
    with open(os.path.join(HERE, name + ".dump"), "w", newline="\n") as f:
        for key in keys:
            f.write(dump_line(key) + "\n")
    return len(keys)


# ---------------------------------------------------------------- system

# Databases: name, description, kind (1 keyed, 2 extension, 3 relative,
# 5 sequential).
DATABASES = [
    ("CUSTOMER", "Customer master", 1),
    ("CUSTEXT", "Customer contacts", 2),
    ("PRODUCT", "Product catalogue", 1),
    ("INVOICE", "Invoices", 3),
    ("SALESLOG", "Sales audit log", 5),
]

# Fields: name, file, description, type, width, decimals (depth for MO),
# right-justify flag, fill character, number of array elements (0 = none).
FIELDS = [
    ("CUSTNO", "CUSTOMER", "Customer number", "CA", 6, 0, "N", "", 0),
    ("NAME", "CUSTOMER", "Customer name", "AN", 30, 0, "N", "", 0),
    ("ADDRESS", "CUSTOMER", "Address line", "AN", 30, 0, "N", "", 3),
    ("TOWN", "CUSTOMER", "Town", "AO", 20, 0, "N", "", 0),
    ("POSTCODE", "CUSTOMER", "Post code", "CA", 8, 0, "N", "", 0),
    ("PHONE", "CUSTOMER", "Telephone number", "NA", 12, 0, "N", "", 0),
    ("CREDITLIM", "CUSTOMER", "Credit limit", "NU", 9, 2, "N", "", 0),
    ("BALANCE", "CUSTOMER", "Account balance", "NU", 10, 2, "N", "", 0),
    ("DISCOUNT", "CUSTOMER", "Discount percentage", "NU", 4, 0, "N", "", 0),
    ("OPENED", "CUSTOMER", "Date account opened", "DA", 8, 0, "N", "", 0),
    ("ACTIVE", "CUSTOMER", "Account active", "LG", 1, 0, "N", "", 0),
    ("NOTES", "CUSTOMER", "Customer notes", "MO", 40, 5, "N", "", 0),
    ("ACCTYPE", "CUSTOMER", "Account type", "CA", 1, 0, "N", "", 0),
    ("MTHSALES", "CUSTOMER", "Sales by month", "NU", 9, 2, "N", "", 12),
    ("CUSTREF", "CUSTOMER", "Old reference", "NA", 6, 0, "Y", "0", 0),
    ("CUSTNO", "CUSTEXT", "Customer number", "CA", 6, 0, "N", "", 0),
    ("CONTACT", "CUSTEXT", "Contact name", "AN", 25, 0, "N", "", 0),
    ("EMAIL", "CUSTEXT", "Mail address", "AN", 40, 0, "N", "", 0),
    ("LASTCALL", "CUSTEXT", "Date of last call", "DA", 8, 0, "N", "", 0),
    ("CALLNOTE", "CUSTEXT", "Notes of last call", "MO", 50, 3, "N", "", 0),
    ("PREFERRED", "CUSTEXT", "Preferred contact", "LG", 1, 0, "N", "", 0),
    ("PRODCODE", "PRODUCT", "Product code", "CA", 8, 0, "N", "", 0),
    ("NAME", "PRODUCT", "Product name", "AN", 30, 0, "N", "", 0),
    ("CATEGORY", "PRODUCT", "Product category", "AO", 12, 0, "N", "", 0),
    ("PRICE", "PRODUCT", "Selling price", "NU", 8, 2, "N", "", 0),
    ("COST", "PRODUCT", "Unit cost", "NU", 6, 2, "N", "", 0),
    ("QTYONHAND", "PRODUCT", "Quantity on hand", "NU", 6, 0, "N", "", 0),
    ("REORDER", "PRODUCT", "Re-order level", "NU", 4, 0, "N", "", 0),
    ("BINLOC", "PRODUCT", "Bin location", "CA", 4, 0, "Y", "*", 2),
    ("TAXABLE", "PRODUCT", "Taxable item", "LG", 1, 0, "N", "", 0),
    ("LASTSALE", "PRODUCT", "Date of last sale", "DA", 8, 0, "N", "", 0),
    ("INVNO", "INVOICE", "Invoice number", "NA", 6, 0, "Y", "0", 0),
    ("CUSTNO", "INVOICE", "Customer number", "CA", 6, 0, "N", "", 0),
    ("INVDATE", "INVOICE", "Invoice date", "DA", 8, 0, "N", "", 0),
    ("LINEPROD", "INVOICE", "Product on line", "CA", 8, 0, "N", "", 10),
    ("LINEQTY", "INVOICE", "Quantity on line", "NU", 5, 0, "N", "", 10),
    ("LINEAMT", "INVOICE", "Amount on line", "NU", 10, 2, "N", "", 10),
    ("INVTOTAL", "INVOICE", "Invoice total", "NU", 11, 2, "N", "", 0),
    ("PAID", "INVOICE", "Invoice paid", "LG", 1, 0, "N", "", 0),
    ("REMARKS", "INVOICE", "Invoice remarks", "MO", 60, 2, "N", "", 0),
    ("LOGDATE", "SALESLOG", "Date of entry", "DA", 8, 0, "N", "", 0),
    ("LOGTEXT", "SALESLOG", "Text of entry", "AN", 60, 0, "N", "", 0),
    ("OPERATOR", "SALESLOG", "Operator name", "AO", 8, 0, "N", "", 0),
    ("AMOUNT", "SALESLOG", "Amount of sale", "NU", 10, 2, "N", "", 0),
]

# Index definitions: file, index number, key expression, index attribute.
INDEXES = [
    ("CUSTOMER", 1, "CUSTNO", "U"),
    ("CUSTOMER", 2, "UPPER(NAME)", "D"),
    ("CUSTOMER", 3, "POSTCODE+CUSTNO", "D"),
    ("CUSTEXT", 1, "CUSTNO", "U"),
    ("PRODUCT", 1, "PRODCODE", "U"),
    ("PRODUCT", 2, "CATEGORY+PRODCODE", "D"),
    ("PRODUCT", 3,
     "UPPER(CATEGORY)+UPPER(SUBSTR(NAME,1,20))+STR(PRICE,8,2)+PRODCODE", "D"),
    ("INVOICE", 1, "CUSTNO+DTOS(INVDATE)", "D"),
]


def type_suffix(type_code, width, decimals):
    if type_code == "NU":
        if width < 5 and decimals == 0:
            return "%"
        if width < 7:
            return "!"
        return "#"
    if type_code == "DA":
        return "!"
    return "$"


def field_entry(name, file, description, type_code, width, decimals, justify,
                fill, elements):
    layout_width = 8 if type_code == "DA" else width
    entry = (b"C" + text(name, 10) + text(file, 10) + text(description, 25)
             + type_code.encode() + byte(width) + byte(decimals)
             + justify.encode() + (fill.encode() if fill else b"\0")
             + (b"Y" if elements else b"N") + int16(elements)
             + byte(layout_width) + type_suffix(type_code, width, decimals).encode())
    assert len(entry) == 57
    return entry


def system_keys():
    keys = [b"A" + SYSTEM_DESCRIPTION.encode()]
    for name, description, kind in DATABASES:
        keys.append(b"B" + text(name, 10) + text(description, 25) + byte(kind))
    for f in FIELDS:
        keys.append(field_entry(*f))
        keys.append(b"D" + text(f[1], 10) + text(f[0], 10))
    for file, number, expression, attribute in INDEXES:
        data = expression.encode()
        keys.append(b"E" + text(file, 10) + byte(number) + text(data[:60].decode(), 60)
                    + attribute.encode() + data[60:])
    return keys


# ---------------------------------------------------------------- programs

def header(program, type_code, description):
    return (b"A" + byte(type_code) + text(program, 10) + text(description, 25)
            + b"\0" + text(SYSTEM, 10))


def file_reference(number, name, attr1, attr2, attr3):
    return b"B" + byte(number) + b"\0" + text(name, 10) + (attr1 + attr2 + attr3).encode()


def databases_record(names):
    return b"C" + b"".join(text(n, 10) for n in names)


def index_use(file, code, flags):
    return b"D" + text(file, 10) + code.encode() + flags.ljust(14, "N").encode()


def common_entries(program, type_code, description, files):
    keys = [header(program, type_code, description)]
    for number, (name, attrs) in enumerate(files, start=1):
        keys.append(file_reference(number, name, *attrs))
    keys.append(databases_record([name for name, _ in files]))
    return keys


def custmnt():
    keys = common_entries("CUSTMNT", 1, "Customer maintenance",
                          [("CUSTOMER", "UNN"), ("CUSTEXT", "UNN")])
    keys += [index_use("CUSTOMER", "2", "YYY"), index_use("CUSTEXT", "1", "Y")]
    return keys


def prodinq():
    keys = common_entries("PRODINQ", 2, "Product enquiry", [("PRODUCT", "RNN")])
    keys.append(index_use("PRODUCT", "1", "YNY"))
    return keys


def invpost():
    keys = common_entries("INVPOST", 3, "Invoice posting",
                          [("INVOICE", "UNY"), ("PRODUCT", "UNN"), ("CUSTOMER", "INN")])
    keys.append(index_use("INVOICE", "1", "Y"))
    return keys


def custlist():
    keys = common_entries("CUSTLIST", 4, "Customer list", [("CUSTOMER", "RNN")])
    key_paths = ["Customer number", "Customer name", "Post code and number"]
    for number, description in enumerate(key_paths, start=1):
        keys.append(b"G" + text("CUSTOMER", 10) + ("%02d" % number).encode()
                    + text(description, 60))
    keys.append(b"I" + text("CUSTLIST", 10) + text("WIDE", 10) + byte(66) + byte(60)
                + mbf_single(13.3))
    keys.append(b"J" + text("CUSTLIST", 10) + byte(1) + text("CUSTOMER", 10) + byte(2))
    statements = [(1, 1, "total_bal = 0"), (1, 2, "total_bal = total_bal + BALANCE"),
                  (2, 2, "IF .NOT. ACTIVE"), (3, 2, "  LOOP"), (4, 2, "ENDIF")]
    # (line, block, text): block 1 before the loop, 2 before each record.
    lines_by_block = {}
    for line, block, statement in statements:
        lines_by_block.setdefault(block, []).append(statement)
    for block, lines in lines_by_block.items():
        for line, statement in enumerate(lines, start=1):
            keys.append(b"J1" + byte(1) + byte(block) + byte(line) + statement.encode())
    keys.append(b"K" + byte(1) + byte(1) + text("REPORT", 10) + text("Total of all customers", 45)
                + int16(0))
    keys.append(b"K" + byte(2) + byte(1) + text("TOWN", 10) + text("Total by town", 45) + int16(0))
    keys.append(b"L" + byte(1) + byte(1) + text("CUSTNO", 10)
                + text("Customer numbers from and to", 37) + b"RNG" + int16(0))
    keys.append(b"L1" + byte(1) + byte(1) + text("Leave both empty to print every customer", 70))
    keys.append(b"L" + byte(1) + byte(2) + text("ACCTYPE", 10)
                + text("Account type to print", 37) + b"MAT" + int16(0))
    keys.append(b"L" + byte(2) + byte(1) + text("MTHSALES", 10)
                + text("Lowest sales in March", 37) + b"MIN" + int16(3))
    keys.append(b"L1" + byte(2) + byte(1) + text("Customers below this figure are left out", 70))
    return keys


def custrpt():
    # A report program on the demo report that the entry stage has stored
    # and VOLTRA3 has been given its report format: loops, sub-totals and
    # ranges are still to be defined (main-menu option G, then VOLTRA3).
    keys = common_entries("CUSTRPT", 4, "Customer balances", [("CUSTOMER", "RNN")])
    key_paths = ["Customer number", "Customer name", "Post code and number"]
    for number, description in enumerate(key_paths, start=1):
        keys.append(b"G" + text("CUSTOMER", 10) + ("%02d" % number).encode()
                    + text(description, 60))
    keys.append(b"I" + text("CUSTLIST", 10) + text("STANDARD", 10) + byte(66) + byte(60)
                + mbf_single(8.0))
    return keys


def salesmnu():
    keys = [header("SALESMNU", 5, "Sales main menu")]
    menus = {
        "MENU0": ("Sales and Stock", [
            ("CUSTMNT", "Customer maintenance", "Add, change and delete customers"),
            ("PRODINQ", "Product enquiry", "Look up products and stock levels"),
            ("INVPOST", "Invoice posting", ""),
            ("MENU1", "Reports", "Print lists and statements"),
            ("RETURN", "Leave the system", ""),
        ]),
        "MENU1": ("Reports", [
            ("CUSTLIST", "Customer list", "Customers in name order"),
            ("NIGHTLY", "Nightly update", "Post the day's sales to the log"),
            ("MENU0", "Main menu", ""),
        ]),
    }
    for menu, (title, items) in menus.items():
        keys.append(b"D" + text(menu, 10) + text(title, 50))
        for sequence, (action, item_text, message) in enumerate(items, start=1):
            keys.append(b"E" + text(menu, 10) + byte(sequence) + text(action, 10) + b"\0\0"
                        + text(item_text, 50))
            if message:
                keys.append(b"F" + text(menu, 10) + byte(sequence) + text(message, 70))
    return keys


def nightly():
    return common_entries("NIGHTLY", 6, "Nightly update",
                          [("SALESLOG", "UNN"), ("INVOICE", "RNN")])


# ---------------------------------------------------------------- report

# The sample report CUSTLIST (CUSTLIST.RL and CUSTLIST.RD) is made by the
# painter's own file operations, not here: tests/scenario/demo_report_test.cpp
# builds it and checks the committed files; run that test with
# QUORVA_WRITE_DEMO_REPORT=1 to rewrite them. This script only lists them.
REPORT_FILES = ["CUSTLIST.RL", "CUSTLIST.RD"]


PROGRAMS = [("CUSTMNT", custmnt), ("PRODINQ", prodinq), ("INVPOST", invpost),
            ("CUSTLIST", custlist), ("CUSTRPT", custrpt), ("SALESMNU", salesmnu),
            ("NIGHTLY", nightly)]


def main():
    manifest = ["# The demo disk, laid out in the definition directory by quorva init --demo.",
                "# keyed NAME KEYLENGTH FLAG: a keyed file loaded from the dump NAME.dump",
                "# copy NAME: a plain file copied as it is"]
    count = write_dump(SYSTEM + ".SY", system_keys(), KEY_LENGTH)
    manifest.append("keyed %s.SY %d U" % (SYSTEM, KEY_LENGTH))
    counts = {SYSTEM + ".SY": count}
    for program, build in PROGRAMS:
        name = program + ".PD"
        counts[name] = write_dump(name, build(), KEY_LENGTH)
        manifest.append("keyed %s %d U" % (name, KEY_LENGTH))
    manifest.append("copy DEMO.BMF")
    manifest.append("copy SHOP.BMF")
    manifest += ["copy " + name for name in REPORT_FILES]
    # The batch mode file of the demo application: the menu is the root module.
    with open(os.path.join(HERE, "DEMO.BMF"), "wb") as f:
        f.write(b'"V2.0"\r\n')
        for program, overlay, flag in [("SALESMNU", "", "Y"), ("CUSTMNT", "", "Y"),
                                       ("PRODINQ", "", "Y"), ("INVPOST", "E", "Y"),
                                       ("CUSTLIST", "", "Y"), ("NIGHTLY", "", "N")]:
            f.write(('"%s","","","%s","%s"\r\n' % (program, overlay, flag)).encode())
    # A small batch in the version 1 form (no "V2.0" line, four items a
    # line): the menu as the root module, the report in an overlay file of
    # its own, the maintenance program as an overlay section.
    with open(os.path.join(HERE, "SHOP.BMF"), "wb") as f:
        for program, overlay in [("SALESMNU", ""), ("CUSTLIST", "E"), ("CUSTMNT", "")]:
            f.write(('"%s","","","%s"\r\n' % (program, overlay)).encode())
    with open(os.path.join(HERE, "disk.txt"), "w", newline="\n") as f:
        f.write("\n".join(manifest) + "\n")
    for name, n in counts.items():
        print("%-12s %3d keys" % (name, n))


if __name__ == "__main__":
    main()
