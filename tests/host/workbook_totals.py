# Checks a workbook as a spreadsheet user would: every amount is a number, and LibreOffice's SUM over
# each amount column of the employee rows equals the workbook's own total row.
#   workbook_totals.py WORKBOOK SCRATCH_FOLDER
import csv, os, re, subprocess, sys
import openpyxl

book, scratch = sys.argv[1], os.path.abspath(sys.argv[2])
ws = openpyxl.load_workbook(book).worksheets[0]

numeric_text = re.compile(r"^[+-]?(\d{1,3}(,\d{3})+|\d+)(\.\d+)?$")
texts = [c.coordinate for row in ws.iter_rows() for c in row
         if isinstance(c.value, str) and numeric_text.match(c.value) and not re.match(r"^[+-]?0\d", c.value)
         and len(c.value.replace(",", "").replace(".", "").lstrip("+-").strip("0")) <= 15]
print("numeric texts: %d %s" % (len(texts), " ".join(texts[:10])))

# The employee rows have a number in column A (their register number or identity); the total row is
# the first row with anything in it after them.
rows = [r for r in range(1, ws.max_row + 1) if isinstance(ws.cell(r, 1).value, (int, float))]
if not rows:
    sys.exit("no employee rows")
first, last = rows[0], rows[-1]
total = next((r for r in range(last + 1, ws.max_row + 1)
              if any(ws.cell(r, c).value is not None for c in range(1, ws.max_column + 1))), None)
if total is None:
    sys.exit("no total row")
columns = [c for c in range(1, ws.max_column + 1) if isinstance(ws.cell(total, c).value, (int, float))]
print("rows %d-%d, total row %d, amount columns %d" % (first, last, total, len(columns)))

# LibreOffice computes the sums in a copy (formulas in a row of their own) and exports them as CSV.
check = total + 3
for c in columns:
    letter = openpyxl.utils.get_column_letter(c)
    ws.cell(check, c).value = "=SUM(%s%d:%s%d)" % (letter, first, letter, last)
copy = os.path.join(scratch, "sumas.xlsx")
ws.parent.save(copy)
profile = "file://" + os.path.join(scratch, "lo-profile")
subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "csv",
                "--outdir", scratch, copy], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
with open(os.path.join(scratch, "sumas.csv"), newline="", encoding="utf-8", errors="replace") as f:
    lines = list(csv.reader(f))
sums = lines[check - 1]
wrong = 0
for c in columns:
    letter = openpyxl.utils.get_column_letter(c)
    want = ws.cell(total, c).value
    got = float(sums[c - 1].replace(",", "")) if sums[c - 1] else None
    if got is None or abs(got - want) > 0.005:
        wrong += 1
        print("column %s: SUM %s, total row %s" % (letter, sums[c - 1], want))
print("wrong sums: %d" % wrong)
