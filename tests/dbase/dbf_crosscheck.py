"""Writes and reads .dbf files with Debian's independent Python implementations, for the codec's
cross-check tests. Values travel one per tab-separated column: N (NULL), S:text, F:number,
D:YYYY-MM-DD, B:True/False.

  dbf_crosscheck.py check MODULE          exit 0 when MODULE imports, 3 when it does not
  dbf_crosscheck.py write TABLE SPECFILE  write TABLE with python3-dbf (cp936); SPECFILE holds the
                                          field list ("NAME C(10); QNT N(12,3)"), then the rows;
                                          a line "#DELETE n" marks record n (from 0) deleted
  dbf_crosscheck.py read TABLE            print every record that python3-dbfread reads
"""
import datetime
import sys


def parse(value):
    if value == 'N':
        return None
    kind, text = value[0], value[2:]
    if kind == 'S':
        return text
    if kind == 'F':
        return float(text)
    if kind == 'D':
        return datetime.date.fromisoformat(text)
    if kind == 'B':
        return text == 'True'
    raise ValueError(value)


def show(value):
    if value is None:
        return 'N'
    if isinstance(value, bool):
        return 'B:' + str(value)
    if isinstance(value, (int, float)):
        return 'F:' + repr(float(value))
    if isinstance(value, datetime.date):
        return 'D:' + value.isoformat()
    return 'S:' + str(value)


def main():
    command = sys.argv[1]
    if command == 'check':
        try:
            __import__(sys.argv[2])
        except ImportError:
            sys.exit(3)
        return
    if command == 'write':
        import dbf
        with open(sys.argv[3], encoding='utf-8') as spec:
            lines = spec.read().split('\n')
        table = dbf.Table(sys.argv[2], lines[0], codepage='cp936', dbf_type='db3')
        table.open(mode=dbf.READ_WRITE)
        for line in lines[1:]:
            if line.startswith('#DELETE '):
                dbf.delete(table[int(line[8:])])
            elif line:
                table.append(tuple(parse(v) for v in line.split('\t')))
        table.close()
        return
    if command == 'read':
        import dbfread
        for record in dbfread.DBF(sys.argv[2], char_decode_errors='strict'):
            sys.stdout.write('\t'.join(show(v) for v in record.values()) + '\n')
        return
    sys.exit('unknown command ' + command)


main()
