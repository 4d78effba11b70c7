-- Natures and subtypes of the energy domains, analysed into the library IEEE_PROPOSED by
-- bench/vhdl_ams_corpus.sh: the names the VHDL-AMS corpus files use, each domain a package.

package electrical_systems is
  subtype voltage is real tolerance "DEFAULT_VOLTAGE";
  subtype current is real tolerance "DEFAULT_CURRENT";
  subtype charge is real tolerance "DEFAULT_CHARGE";
  subtype resistance is real tolerance "DEFAULT_RESISTANCE";
  subtype conductance is real tolerance "DEFAULT_CONDUCTANCE";
  subtype capacitance is real tolerance "DEFAULT_CAPACITANCE";
  subtype inductance is real tolerance "DEFAULT_INDUCTANCE";
  subtype mmf is real tolerance "DEFAULT_MMF";
  subtype magnetic_flux is real tolerance "DEFAULT_MAGNETIC_FLUX";
  subtype electric_flux is real tolerance "DEFAULT_ELECTRIC_FLUX";
  subtype reluctance is real tolerance "DEFAULT_RELUCTANCE";
  nature electrical is voltage across current through electrical_ref reference;
  alias ground is electrical_ref;
  nature electrical_vector is array (natural range <>) of electrical;
  nature magnetic is mmf across magnetic_flux through magnetic_ref reference;
  nature magnetic_vector is array (natural range <>) of magnetic;
  subtype voltage_vector is electrical_vector'across;
  subtype current_vector is electrical_vector'through;
end package electrical_systems;

package mechanical_systems is
  subtype displacement is real tolerance "DEFAULT_DISPLACEMENT";
  subtype force is real tolerance "DEFAULT_FORCE";
  subtype velocity is real tolerance "DEFAULT_VELOCITY";
  subtype acceleration is real tolerance "DEFAULT_ACCELERATION";
  subtype mass is real tolerance "DEFAULT_MASS";
  subtype stiffness is real tolerance "DEFAULT_STIFFNESS";
  subtype damping is real tolerance "DEFAULT_DAMPING";
  subtype momentum is real tolerance "DEFAULT_MOMENTUM";
  subtype angle is real tolerance "DEFAULT_ANGLE";
  subtype torque is real tolerance "DEFAULT_TORQUE";
  subtype angular_velocity is real tolerance "DEFAULT_ANGULAR_VELOCITY";
  subtype angular_acceleration is real tolerance "DEFAULT_ANGULAR_ACCELERATION";
  subtype mmoment_i is real tolerance "DEFAULT_MMOMENT_I";
  nature translational is displacement across force through translational_ref reference;
  nature translational_vector is array (natural range <>) of translational;
  nature translational_v is velocity across force through translational_v_ref reference;
  nature translational_v_vector is array (natural range <>) of translational_v;
  nature rotational is angle across torque through rotational_ref reference;
  nature rotational_vector is array (natural range <>) of rotational;
  nature rotational_v is angular_velocity across torque through rotational_v_ref reference;
  nature rotational_v_vector is array (natural range <>) of rotational_v;
end package mechanical_systems;

package thermal_systems is
  subtype temperature is real tolerance "DEFAULT_TEMPERATURE";
  subtype heat_flow is real tolerance "DEFAULT_HEAT_FLOW";
  subtype thermal_capacitance is real tolerance "DEFAULT_THERMAL_CAPACITANCE";
  subtype thermal_resistance is real tolerance "DEFAULT_THERMAL_RESISTANCE";
  subtype thermal_conductance is real tolerance "DEFAULT_THERMAL_CONDUCTANCE";
  nature thermal is temperature across heat_flow through thermal_ref reference;
  nature thermal_vector is array (natural range <>) of thermal;
end package thermal_systems;

package fluidic_systems is
  subtype pressure is real tolerance "DEFAULT_PRESSURE";
  subtype vflow_rate is real tolerance "DEFAULT_VFLOW_RATE";
  subtype volume is real tolerance "DEFAULT_VOLUME";
  subtype density is real tolerance "DEFAULT_DENSITY";
  subtype viscosity is real tolerance "DEFAULT_VISCOSITY";
  subtype fresistance is real tolerance "DEFAULT_FRESISTANCE";
  subtype fcapacitance is real tolerance "DEFAULT_FCAPACITANCE";
  subtype finductance is real tolerance "DEFAULT_FINDUCTANCE";
  nature fluidic is pressure across vflow_rate through fluidic_ref reference;
  nature fluidic_vector is array (natural range <>) of fluidic;
end package fluidic_systems;

package radiant_systems is
  subtype illuminance is real tolerance "DEFAULT_ILLUMINANCE";
  subtype optic_flux is real tolerance "DEFAULT_OPTIC_FLUX";
  nature radiant is illuminance across optic_flux through radiant_ref reference;
  nature radiant_vector is array (natural range <>) of radiant;
  subtype illuminance_vector is radiant_vector'across;
  subtype optic_flux_vector is radiant_vector'through;
end package radiant_systems;

package energy_systems is
  constant q : real := 1.602176462e-19;
  constant k : real := 1.3806503e-23;
  constant phys_q : real := 1.602176462e-19;
  constant phys_k : real := 1.3806503e-23;
  constant phys_eps0 : real := 8.854187817e-12;
  constant phys_mu0 : real := 4.0e-7 * 3.14159265358979;
  constant phys_c : real := 2.99792458e8;
  constant ambient_temperature : real := 300.15;
end package energy_systems;
