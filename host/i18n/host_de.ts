<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>MainHostWindow</name>
    <message>
        <source>Try without a pen</source>
        <translation>Ohne Stift ausprobieren</translation>
    </message>
</context>
</TS>
