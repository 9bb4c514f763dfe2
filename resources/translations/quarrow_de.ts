<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name></name>
    <message id="view.description">
        <source>Quarrow</source>
        <translation>Quarrow</translation>
    </message>
</context>
</TS>
