#!/usr/bin/python3
"""A stand-in for BlueZ's bluetoothd that plays an adapter and ORBIWand pens on a private D-Bus.

Qt Bluetooth's BlueZ backend talks to `org.bluez` on the system bus. Pointing DBUS_SYSTEM_BUS_ADDRESS at a
private dbus-daemon that runs this script lets the real QBluetoothLocalDevice, QBluetoothDeviceDiscoveryAgent and
QLowEnergyController code run end to end without radio hardware.

How to drive it
---------------
1. Start a private bus with a permissive system-bus configuration (tests/bluez/bluez_stand_in.cpp writes one):
       dbus-daemon --config-file=$WORLD/bus.conf --fork --print-pid --print-address
2. Start the stand-in on it (it prints "ready" on stdout once both of its names are owned):
       /usr/bin/python3 tests/bluez/fake_bluetoothd.py --address "$BUS" [--no-adapter] [--powered-off]
3. In the process under test, before the first Qt Bluetooth object exists:
       DBUS_SYSTEM_BUS_ADDRESS=$BUS  BLUETOOTH_FORCE_DBUS_LE_VERSION=5.66
4. Script the world through the control object: bus name `org.quillhub.BluezStandIn`, path `/org/quillhub/StandIn`,
   interface `org.quillhub.BluezStandIn1`. From a shell, for example:
       dbus-send --bus="$BUS" --print-reply --dest=org.quillhub.BluezStandIn /org/quillhub/StandIn \\
           org.quillhub.BluezStandIn1.AddPen string:C0:FF:EE:00:F7:01
       dbus-send --bus="$BUS" --print-reply --dest=org.quillhub.BluezStandIn /org/quillhub/StandIn \\
           org.quillhub.BluezStandIn1.SendFrame string:C0:FF:EE:00:F7:01 string:"Hello 世界"
   From C++, the BluezStandIn class beside this file starts bus and stand-in and wraps every method.

Control methods (addresses are upper-case MAC text, as BlueZ writes them):
    SetPowered(b)                      adapter power; PropertiesChanged drives Qt's host-mode reports
    SetAdapterPresent(b)               plug the adapter in (InterfacesAdded) or pull it out (links dropped,
                                       devices and adapter removed)
    AddPen(s address)                  an in-range "ORBIWand" advertising 0000fff7-...; GATT: Device Information
                                       (0000180a, char 00002a29 read) and the pen service with char 00002a37
                                       [notify, write] and its 0x2902 descriptor
    AddDevice(s address, s alias, as uuids)
                                       any other peripheral; GATT: Device Information plus one empty service per UUID
                                       (a pen service UUID gets the pen characteristic)
    LeaveRange(s address)              the link drops (if connected) and the device object goes away
    EnterRange(s address)              back in range: reappears while (or as soon as) a discovery runs
    DropConnection(s address)          the pen ends the link (switched off and on): stays in range
    SetConnectReply(s address, s mode) "ack" (default), "never" (Connect is never answered) or an
                                       org.bluez.Error.* name to fail Connect with
    SetWriteReply(s address, s modes)  how WriteValue is answered: "ack" (default), "never" or an
                                       org.bluez.Error.* name; a comma-separated list scripts the next writes
                                       one by one, its last entry then stays ("ack,org.bluez.Error.Failed,ack")
    SendNotification(s address, ay value) -> b
                                       one Value change on the pen characteristic; false when not notifying
    SendFrame(s address, s text) -> i  "[START]", the UTF-8 bytes in 20-byte chunks (split anywhere, also inside a
                                       character), "[END]"; returns the number of notifications sent (0 when not
                                       notifying)
    Writes(s address) -> aay           the values written to the pen characteristic, in order
    Events() -> as                     what the central did, in order: "SetDiscoveryFilter le",
                                       "StartDiscovery", "StopDiscovery", "Connect <address>",
                                       "Disconnect <address>", "StartNotify <address>", "StopNotify <address>",
                                       "WriteValue <address> <hex> <type>", "RemoveDevice <address>"
    ClearEvents()
    Quit()
Each event is also emitted as the signal Event(s).
"""

import argparse
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

BLUEZ = "org.bluez"
CONTROL_NAME = "org.quillhub.BluezStandIn"
CONTROL_PATH = "/org/quillhub/StandIn"
CONTROL_IFACE = "org.quillhub.BluezStandIn1"
OBJECT_MANAGER = "org.freedesktop.DBus.ObjectManager"
PROPERTIES = "org.freedesktop.DBus.Properties"
ADAPTER_IFACE = "org.bluez.Adapter1"
DEVICE_IFACE = "org.bluez.Device1"
SERVICE_IFACE = "org.bluez.GattService1"
CHAR_IFACE = "org.bluez.GattCharacteristic1"
DESC_IFACE = "org.bluez.GattDescriptor1"
ADAPTER_PATH = "/org/bluez/hci0"

PEN_SERVICE = "0000fff7-0000-1000-8000-00805f9b34fb"
PEN_CHARACTERISTIC = "00002a37-0000-1000-8000-00805f9b34fb"
CCCD = "00002902-0000-1000-8000-00805f9b34fb"
DEVICE_INFORMATION = "0000180a-0000-1000-8000-00805f9b34fb"
MANUFACTURER_NAME = "00002a29-0000-1000-8000-00805f9b34fb"
CHUNK = 20
APPEAR_DELAY_MS = 100


class BluezError(dbus.DBusException):
    def __init__(self, name, message="stand-in"):
        super().__init__(message)
        self._dbus_error_name = name


class PropertyObject(dbus.service.Object):
    """An exported object with org.freedesktop.DBus.Properties over plain dicts, one per interface."""

    def __init__(self, world, path):
        dbus.service.Object.__init__(self)
        self.world = world
        self.path = path
        self.props = {}
        self.exported = False

    def export(self):
        self.add_to_connection(self.world.bus, self.path)
        self.exported = True

    def unexport(self):
        if self.exported:
            self.remove_from_connection()
            self.exported = False

    def set_prop(self, iface, name, value, invalidate=False):
        self.props[iface][name] = value
        if self.exported:
            self.PropertiesChanged(iface, {name: value}, dbus.Array([], signature="s"))

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, iface, name):
        try:
            return self.props[iface][name]
        except KeyError:
            raise BluezError("org.freedesktop.DBus.Error.InvalidArgs", "no such property")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, iface):
        return dbus.Dictionary(self.props.get(iface, {}), signature="sv")

    @dbus.service.method(PROPERTIES, in_signature="ssv")
    def Set(self, iface, name, value):
        if iface not in self.props or name not in self.props[iface]:
            raise BluezError("org.freedesktop.DBus.Error.InvalidArgs", "no such property")
        if iface == ADAPTER_IFACE and name == "Powered":
            self.world.set_powered(bool(value))
            return
        self.set_prop(iface, name, value)

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, iface, changed, invalidated):
        pass


class Root(dbus.service.Object):
    def __init__(self, world):
        super().__init__(world.bus, "/")
        self.world = world

    @dbus.service.method(OBJECT_MANAGER, out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        result = dbus.Dictionary({}, signature="oa{sa{sv}}")
        for obj in self.world.managed_objects():
            result[dbus.ObjectPath(obj.path)] = dbus.Dictionary(
                {iface: dbus.Dictionary(props, signature="sv") for iface, props in obj.props.items()},
                signature="sa{sv}")
        return result

    @dbus.service.signal(OBJECT_MANAGER, signature="oa{sa{sv}}")
    def InterfacesAdded(self, path, interfaces):
        pass

    @dbus.service.signal(OBJECT_MANAGER, signature="oas")
    def InterfacesRemoved(self, path, interfaces):
        pass

    def announce(self, obj):
        obj.export()
        self.InterfacesAdded(dbus.ObjectPath(obj.path), dbus.Dictionary(
            {iface: dbus.Dictionary(props, signature="sv") for iface, props in obj.props.items()},
            signature="sa{sv}"))

    def withdraw(self, obj):
        obj.unexport()
        self.InterfacesRemoved(dbus.ObjectPath(obj.path), dbus.Array(list(obj.props.keys()), signature="s"))


class Adapter(PropertyObject):
    def __init__(self, world, powered):
        super().__init__(world, ADAPTER_PATH)
        self.props = {ADAPTER_IFACE: {
            "Address": dbus.String("00:1A:7D:DA:71:13"),
            "AddressType": dbus.String("public"),
            "Name": dbus.String("quillhub-test"),
            "Alias": dbus.String("quillhub-test"),
            "Class": dbus.UInt32(0x6c010c),
            "Powered": dbus.Boolean(powered),
            "Discoverable": dbus.Boolean(False),
            "DiscoverableTimeout": dbus.UInt32(180),
            "Pairable": dbus.Boolean(True),
            "Discovering": dbus.Boolean(False),
            "UUIDs": dbus.Array([], signature="s"),
        }}

    @dbus.service.method(ADAPTER_IFACE, in_signature="a{sv}")
    def SetDiscoveryFilter(self, options):
        transport = str(options.get("Transport", "auto"))
        self.world.event("SetDiscoveryFilter " + transport)

    @dbus.service.method(ADAPTER_IFACE)
    def StartDiscovery(self):
        self.world.event("StartDiscovery")
        if not self.props[ADAPTER_IFACE]["Powered"]:
            raise BluezError("org.bluez.Error.NotReady", "Resource Not Ready")
        self.set_prop(ADAPTER_IFACE, "Discovering", dbus.Boolean(True))
        GLib.timeout_add(APPEAR_DELAY_MS, self.world.advertise_all)

    @dbus.service.method(ADAPTER_IFACE)
    def StopDiscovery(self):
        self.world.event("StopDiscovery")
        if not self.props[ADAPTER_IFACE]["Discovering"]:
            raise BluezError("org.bluez.Error.Failed", "No discovery started")
        self.set_prop(ADAPTER_IFACE, "Discovering", dbus.Boolean(False))

    @dbus.service.method(ADAPTER_IFACE, in_signature="o")
    def RemoveDevice(self, path):
        device = self.world.device_by_path(str(path))
        if device is None:
            raise BluezError("org.bluez.Error.DoesNotExist", "Does Not Exist")
        self.world.event("RemoveDevice " + device.address)
        device.drop_link()
        device.hide()

    @dbus.service.method(ADAPTER_IFACE, out_signature="as")
    def GetDiscoveryFilters(self):
        return dbus.Array(["UUIDs", "RSSI", "Pathloss", "Transport", "DuplicateData"], signature="s")


class Descriptor(PropertyObject):
    def __init__(self, world, characteristic, handle, uuid):
        super().__init__(world, "%s/desc%04x" % (characteristic.path, handle))
        self.props = {DESC_IFACE: {
            "UUID": dbus.String(uuid),
            "Characteristic": dbus.ObjectPath(characteristic.path),
            "Value": dbus.Array([dbus.Byte(0), dbus.Byte(0)], signature="y"),
            "Flags": dbus.Array(["read", "write"], signature="s"),
        }}

    @dbus.service.method(DESC_IFACE, in_signature="a{sv}", out_signature="ay")
    def ReadValue(self, options):
        return self.props[DESC_IFACE]["Value"]

    @dbus.service.method(DESC_IFACE, in_signature="aya{sv}")
    def WriteValue(self, value, options):
        # BlueZ refuses direct writes of the client configuration: centrals use StartNotify/StopNotify.
        raise BluezError("org.bluez.Error.NotPermitted", "Write not permitted")


class Characteristic(PropertyObject):
    def __init__(self, world, device, service, handle, uuid, flags, value=b""):
        super().__init__(world, "%s/char%04x" % (service.path, handle))
        self.device = device
        self.props = {CHAR_IFACE: {
            "UUID": dbus.String(uuid),
            "Service": dbus.ObjectPath(service.path),
            "Value": dbus.Array([dbus.Byte(b) for b in value], signature="y"),
            "Notifying": dbus.Boolean(False),
            "Flags": dbus.Array(flags, signature="s"),
        }}
        self.descriptors = []
        if "notify" in flags or "indicate" in flags:
            self.descriptors.append(Descriptor(world, self, handle + 2, CCCD))

    @property
    def notifying(self):
        return bool(self.props[CHAR_IFACE]["Notifying"])

    @dbus.service.method(CHAR_IFACE, in_signature="a{sv}", out_signature="ay")
    def ReadValue(self, options):
        return self.props[CHAR_IFACE]["Value"]

    @dbus.service.method(CHAR_IFACE, in_signature="aya{sv}", out_signature="",
                         async_callbacks=("reply", "error"))
    def WriteValue(self, value, options, reply, error):
        data = bytes(value)
        kind = str(options.get("type", "request"))
        self.world.event("WriteValue %s %s %s" % (self.device.address, data.hex(), kind))
        self.device.writes.append(data)
        replies = self.device.write_replies
        mode = replies.pop(0) if len(replies) > 1 else replies[0]
        if mode == "never":
            self.device.unanswered.append(reply)  # kept alive so the call stays pending
        elif mode == "ack":
            reply()
        else:
            error(BluezError(mode, "rejected by the stand-in"))

    @dbus.service.method(CHAR_IFACE)
    def StartNotify(self):
        self.world.event("StartNotify " + self.device.address)
        if not self.notifying:
            self.set_prop(CHAR_IFACE, "Notifying", dbus.Boolean(True))

    @dbus.service.method(CHAR_IFACE)
    def StopNotify(self):
        self.world.event("StopNotify " + self.device.address)
        if self.notifying:
            self.set_prop(CHAR_IFACE, "Notifying", dbus.Boolean(False))

    def notify(self, data):
        self.set_prop(CHAR_IFACE, "Value", dbus.Array([dbus.Byte(b) for b in data], signature="y"))


class Service(PropertyObject):
    def __init__(self, world, device, handle, uuid):
        super().__init__(world, "%s/service%04x" % (device.path, handle))
        self.props = {SERVICE_IFACE: {
            "UUID": dbus.String(uuid),
            "Device": dbus.ObjectPath(device.path),
            "Primary": dbus.Boolean(True),
        }}
        self.characteristics = []


class Device(PropertyObject):
    def __init__(self, world, address, alias, uuids):
        super().__init__(world, "%s/dev_%s" % (ADAPTER_PATH, address.replace(":", "_")))
        self.address = address
        self.uuids = [u.lower() for u in uuids]
        self.in_range = True
        self.visible = False
        self.rssi = -60
        self.connect_reply = "ack"
        self.write_replies = ["ack"]
        self.unanswered = []
        self.writes = []
        self.gatt = []  # exported objects of the resolved services, parents first
        self.pen_characteristic = None
        self.props = {DEVICE_IFACE: {
            "Address": dbus.String(address),
            "AddressType": dbus.String("public"),
            "Name": dbus.String(alias),
            "Alias": dbus.String(alias),
            "Adapter": dbus.ObjectPath(ADAPTER_PATH),
            "UUIDs": dbus.Array(self.uuids, signature="s"),
            "RSSI": dbus.Int16(self.rssi),
            "Paired": dbus.Boolean(False),
            "Trusted": dbus.Boolean(False),
            "Blocked": dbus.Boolean(False),
            "LegacyPairing": dbus.Boolean(False),
            "Connected": dbus.Boolean(False),
            "ServicesResolved": dbus.Boolean(False),
        }}

    @property
    def connected(self):
        return bool(self.props[DEVICE_IFACE]["Connected"])

    def show(self):
        """One advertisement seen: the object appears, or an existing one reports a fresh RSSI."""
        if not self.visible:
            self.visible = True
            self.world.root.announce(self)
        else:
            self.rssi = -60 if self.rssi != -60 else -61
            self.set_prop(DEVICE_IFACE, "RSSI", dbus.Int16(self.rssi))

    def hide(self):
        if self.visible:
            self.visible = False
            self.world.root.withdraw(self)

    def build_gatt(self):
        objects = []
        handle = 0x0010
        services = [DEVICE_INFORMATION] + self.uuids
        for uuid in services:
            service = Service(self.world, self, handle, uuid)
            objects.append(service)
            if uuid == DEVICE_INFORMATION:
                ch = Characteristic(self.world, self, service, handle + 1, MANUFACTURER_NAME, ["read"],
                                    b"quillhub test")
            elif uuid == PEN_SERVICE:
                ch = Characteristic(self.world, self, service, handle + 1, PEN_CHARACTERISTIC,
                                    ["notify", "write"])
                self.pen_characteristic = ch
            else:
                ch = None
            if ch is not None:
                service.characteristics.append(ch)
                objects.append(ch)
                objects.extend(ch.descriptors)
            handle += 0x10
        return objects

    def resolve_services(self):
        if not self.connected or self.gatt:
            return False
        self.gatt = self.build_gatt()
        for obj in self.gatt:
            self.world.root.announce(obj)
        self.set_prop(DEVICE_IFACE, "ServicesResolved", dbus.Boolean(True))
        return False

    def drop_link(self):
        """The link ends: services unresolved, GATT objects removed, then Connected false."""
        if self.props[DEVICE_IFACE]["ServicesResolved"]:
            self.set_prop(DEVICE_IFACE, "ServicesResolved", dbus.Boolean(False))
        for obj in reversed(self.gatt):
            self.world.root.withdraw(obj)
        self.gatt = []
        self.pen_characteristic = None
        if self.connected:
            self.set_prop(DEVICE_IFACE, "Connected", dbus.Boolean(False))
        self.unanswered = []

    @dbus.service.method(DEVICE_IFACE, async_callbacks=("reply", "error"))
    def Connect(self, reply, error):
        self.world.event("Connect " + self.address)
        mode = self.connect_reply
        if mode == "never":
            self.unanswered.append(reply)
            return
        if mode != "ack":
            error(BluezError(mode, "connection refused by the stand-in"))
            return
        if not self.in_range:
            error(BluezError("org.bluez.Error.Failed", "Host is down"))
            return
        if not self.connected:
            self.set_prop(DEVICE_IFACE, "Connected", dbus.Boolean(True))
        reply()
        GLib.idle_add(self.resolve_services)

    @dbus.service.method(DEVICE_IFACE)
    def Disconnect(self):
        self.world.event("Disconnect " + self.address)
        self.drop_link()


class World:
    def __init__(self, bus, with_adapter, powered):
        self.bus = bus
        self.events = []
        self.devices = {}
        self.root = Root(self)
        self.adapter = Adapter(self, powered) if with_adapter else None
        if self.adapter:
            self.adapter.export()
        self.control = Control(self)

    def set_adapter_present(self, present):
        if present and not self.adapter:
            self.adapter = Adapter(self, True)
            self.root.announce(self.adapter)
        elif not present and self.adapter:
            for device in self.devices.values():
                device.drop_link()
                device.hide()
            adapter, self.adapter = self.adapter, None
            self.root.withdraw(adapter)

    def event(self, text):
        self.events.append(text)
        self.control.Event(text)

    def managed_objects(self):
        objects = []
        if self.adapter:
            objects.append(self.adapter)
        for device in self.devices.values():
            if device.visible:
                objects.append(device)
                objects.extend(device.gatt)
        return objects

    def discovering(self):
        return bool(self.adapter and self.adapter.props[ADAPTER_IFACE]["Discovering"])

    def advertise_all(self):
        if self.discovering():
            for device in self.devices.values():
                if device.in_range:
                    device.show()
        return False

    def device_by_path(self, path):
        for device in self.devices.values():
            if device.path == path:
                return device
        return None

    def device(self, address):
        try:
            return self.devices[str(address)]
        except KeyError:
            raise BluezError("org.quillhub.Error.NoSuchDevice", "no device " + str(address))

    def add_device(self, address, alias, uuids):
        address = str(address).upper()
        if address in self.devices:
            raise BluezError("org.quillhub.Error.Exists", "device exists")
        self.devices[address] = Device(self, address, str(alias), [str(u) for u in uuids])
        if self.discovering():
            GLib.timeout_add(APPEAR_DELAY_MS, self.advertise_all)

    def set_powered(self, on):
        if not self.adapter:
            raise BluezError("org.bluez.Error.NotReady", "no adapter")
        if not on:
            for device in self.devices.values():
                device.drop_link()
            if self.discovering():
                self.adapter.set_prop(ADAPTER_IFACE, "Discovering", dbus.Boolean(False))
        self.adapter.set_prop(ADAPTER_IFACE, "Powered", dbus.Boolean(on))


class Control(dbus.service.Object):
    def __init__(self, world):
        super().__init__(world.bus, CONTROL_PATH)
        self.world = world

    @dbus.service.signal(CONTROL_IFACE, signature="s")
    def Event(self, text):
        pass

    @dbus.service.method(CONTROL_IFACE, in_signature="b")
    def SetPowered(self, on):
        self.world.set_powered(bool(on))

    @dbus.service.method(CONTROL_IFACE, in_signature="b")
    def SetAdapterPresent(self, present):
        self.world.set_adapter_present(bool(present))

    @dbus.service.method(CONTROL_IFACE, in_signature="s")
    def AddPen(self, address):
        self.world.add_device(address, "ORBIWand", [PEN_SERVICE])

    @dbus.service.method(CONTROL_IFACE, in_signature="ssas")
    def AddDevice(self, address, alias, uuids):
        self.world.add_device(address, alias, uuids)

    @dbus.service.method(CONTROL_IFACE, in_signature="s")
    def LeaveRange(self, address):
        device = self.world.device(address)
        device.in_range = False
        device.drop_link()
        device.hide()

    @dbus.service.method(CONTROL_IFACE, in_signature="s")
    def EnterRange(self, address):
        device = self.world.device(address)
        device.in_range = True
        if self.world.discovering():
            GLib.timeout_add(APPEAR_DELAY_MS, self.world.advertise_all)

    @dbus.service.method(CONTROL_IFACE, in_signature="s")
    def DropConnection(self, address):
        self.world.device(address).drop_link()

    @dbus.service.method(CONTROL_IFACE, in_signature="ss")
    def SetConnectReply(self, address, mode):
        self.world.device(address).connect_reply = str(mode)

    @dbus.service.method(CONTROL_IFACE, in_signature="ss")
    def SetWriteReply(self, address, modes):
        self.world.device(address).write_replies = [m.strip() for m in str(modes).split(",")] or ["ack"]

    @dbus.service.method(CONTROL_IFACE, in_signature="say", out_signature="b")
    def SendNotification(self, address, value):
        ch = self.world.device(address).pen_characteristic
        if ch is None or not ch.notifying:
            return False
        ch.notify(bytes(value))
        return True

    @dbus.service.method(CONTROL_IFACE, in_signature="ss", out_signature="i")
    def SendFrame(self, address, text):
        ch = self.world.device(address).pen_characteristic
        if ch is None or not ch.notifying:
            return 0
        data = str(text).encode("utf-8")
        chunks = [b"[START]"] + [data[i:i + CHUNK] for i in range(0, len(data), CHUNK)] + [b"[END]"]
        for chunk in chunks:
            ch.notify(chunk)
        return len(chunks)

    @dbus.service.method(CONTROL_IFACE, in_signature="s", out_signature="aay")
    def Writes(self, address):
        return dbus.Array([dbus.ByteArray(w) for w in self.world.device(address).writes], signature="ay")

    @dbus.service.method(CONTROL_IFACE, out_signature="as")
    def Events(self):
        return dbus.Array(self.world.events, signature="s")

    @dbus.service.method(CONTROL_IFACE)
    def ClearEvents(self):
        self.world.events = []

    @dbus.service.method(CONTROL_IFACE)
    def Quit(self):
        GLib.idle_add(loop.quit)


def main():
    global loop
    parser = argparse.ArgumentParser(description="bluetoothd stand-in for tests")
    parser.add_argument("--address", required=True, help="address of the private bus")
    parser.add_argument("--no-adapter", action="store_true", help="export no adapter at all")
    parser.add_argument("--powered-off", action="store_true", help="start with the adapter switched off")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.address)
    World(bus, not args.no_adapter, not args.powered_off)
    names = [dbus.service.BusName(BLUEZ, bus, do_not_queue=True),
             dbus.service.BusName(CONTROL_NAME, bus, do_not_queue=True)]
    loop = GLib.MainLoop()
    print("ready", flush=True)
    bus.call_on_disconnection(lambda _: loop.quit())
    loop.run()
    del names


if __name__ == "__main__":
    sys.exit(main())
