"""Times python3-dbfread reading every record of a table: prints "<records> <seconds>"."""
import sys
import time

import dbfread

start = time.perf_counter()
count = 0
for record in dbfread.DBF(sys.argv[1], load=False):
    count += 1
print(count, time.perf_counter() - start)
